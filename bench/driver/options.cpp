/*
 * Turns the command line into one options value, starting from the defaults in the struct and
 * overwriting fields in argument order, so a later option wins over an earlier one. Numbers pass
 * through two converters that check the text and its range before narrowing it. Input that a check
 * rejects ends the process through usage_error, so the caller gets a value back only when parsing
 * succeeded. The one check across two fields waits until the loop is done, because the options may
 * come in either order.
 */
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace cuekit::bench {

namespace {

// The defaults quoted here are plain text and do not follow the member initializers in options, so
// a changed default must be changed in both places. The same holds for the sizes that --quick
// sets.
const char* const help_text =
    "usage: cuekit-bench [options]\n"
    "\n"
    "Times orbitgen, driftgen, reprise, pullback and kindsieve against their plain\n"
    "C-library versions, awk (for the filters), and cat and cuekit-bench-copy (a\n"
    "plain read/write copy) of the same bytes, on inputs it generates; checks that\n"
    "the compared outputs are the same bytes; measures peak memory; writes\n"
    "results.csv, ratios.csv, memory.csv and results.md.\n"
    "\n"
    "  --repeats N              timed runs of each contestant (default 5)\n"
    "  --filter-entries N       entries in the filters' inputs (default 1000000)\n"
    "  --repeater-entries N     entries in reprise's script (default 1000)\n"
    "  --repeater-copies N      reprise 0 N (default 1000)\n"
    "  --orbit-len N            orbitgen 0 1 0 N (default 300000)\n"
    "  --drift-len N            driftgen 1 0 0 N 0.3 0.3 (default 1000000)\n"
    "  --amount N               pullback N (default 1000)\n"
    "  --memory-small-mb N      the small input or output of the memory runs (default 4: more than\n"
    "                           the programs' 1 MiB buffers and pipes hold)\n"
    "  --memory-large-mb N      the large input or output of the memory runs (default 1024)\n"
    "  --memory-repeater-entries N  reprise's large script in the memory runs (default 1000000)\n"
    "  --memory-tolerance-kb N  how far two peaks may lie apart and count as the same (default 256)\n"
    "  --memory-runs N          runs of each memory measurement, whose median counts (default 5)\n"
    "  --sink pipe|file|both    stdout of every contestant into a pipe the driver reads, into a regular\n"
    "                           file, or each in turn as separate rows and ratios (default both)\n"
    "  --no-memory              skip the memory runs\n"
    "  --strict                 exit 1 unless every program was measured and met every target\n"
    "  --quick                  small sizes and 3 repeats, to try the harness out\n"
    "  --only P[,P...]          measure only these programs\n"
    "  --ours P=PATH            time PATH in place of program P (repeatable)\n"
    "  --bin-dir DIR            where the programs are (default: this build's bin)\n"
    "  --baseline-dir DIR       where the C-library versions are (default: this build's baseline)\n"
    "  --out-dir DIR            where inputs and results go (default: this build's directory)\n"
    "  --label TEXT             a name for this run in the result files (e.g. a commit)\n"
    "\n"
    "bench/run --readme, after a run that exits 0, also puts results.md into README.md\n"
    "between its bench markers (bench/update-readme).\n";

// Exits with 2, which keeps 1 free for the --strict result. Because it does not return, the
// converters can use their value straight after the check without an else branch.
[[noreturn]] void usage_error(const std::string& message) {
    std::fprintf(stderr, "cuekit-bench: %s\n(cuekit-bench --help lists the options)\n", message.c_str());
    std::exit(2);
}

// Sizes become the programs' 32-bit arguments, so they stay below 2^31.
std::uint64_t count_value(const std::string& name, const char* text, std::uint64_t least) {
    // strtoull signals overflow through errno and leaves it alone on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    // end == text catches text without digits, and *end catches a tail, as in "5x". The minus sign
    // needs its own test because strtoull negates in unsigned arithmetic: "-18446744073709551615"
    // would come out as 1 and pass the range.
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || value < least || value > 2147483647ULL)
        usage_error(name + " wants a whole number from " + std::to_string(least) + " to 2147483647, not \"" + text +
                    "\"");
    return value;
}

// Unlike count_value this accepts negative numbers and has no lower limit of the caller's
// choosing.
int int_value(const std::string& name, const char* text) {
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // The lowest value is written as a subtraction because 2147483648 does not fit a 32-bit long.
    // Where long has 64 bits these comparisons enforce the range; where it has 32, errno does.
    if (errno != 0 || end == text || *end != '\0' || value < -2147483647L - 1 || value > 2147483647L)
        usage_error(name + " wants a 32-bit integer, not \"" + text + "\"");
    return static_cast<int>(value);
}

// Both --only and --ours rely on this exact, case-sensitive match, so a new program has to be
// added here before either accepts it. An empty name fails.
bool known_program(const std::string& name) {
    return name == "orbitgen" || name == "driftgen" || name == "reprise" || name == "pullback" || name == "kindsieve";
}

}  // namespace

options parse_options(int argc, char** argv) {
    options o;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Takes the next argument and moves the loop's i past it, so a branch must call it exactly
        // once. The argument is taken as it stands: "--label --quick" sets the label to "--quick"
        // and does not switch to small sizes.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) usage_error(name + " wants a value");
            return argv[++i];
        };
        if (name == "--help" || name == "-h") {
            std::fputs(help_text, stdout);
            std::exit(0);
        } else if (name == "--repeats") {
            o.repeats = static_cast<int>(count_value(name, value(), 1));
        } else if (name == "--filter-entries") {
            o.filter_entries = count_value(name, value(), 1);
        } else if (name == "--repeater-entries") {
            o.repeater_entries = count_value(name, value(), 1);
        } else if (name == "--repeater-copies") {
            o.repeater_copies = count_value(name, value(), 1);
        } else if (name == "--orbit-len") {
            o.orbit_len = count_value(name, value(), 1);
        } else if (name == "--drift-len") {
            o.drift_len = count_value(name, value(), 1);
        } else if (name == "--amount") {
            o.amount = int_value(name, value());
        } else if (name == "--memory-small-mb") {
            o.memory_small_mb = count_value(name, value(), 1);
        } else if (name == "--memory-large-mb") {
            // The least value is 2 so that a small size of at least 1 can still lie below it.
            o.memory_large_mb = count_value(name, value(), 2);
        } else if (name == "--memory-repeater-entries") {
            o.memory_repeater_entries = count_value(name, value(), 2);
        } else if (name == "--memory-tolerance-kb") {
            o.memory_tolerance_kb = static_cast<long>(count_value(name, value(), 0));
        } else if (name == "--memory-runs") {
            o.memory_runs = static_cast<int>(count_value(name, value(), 1));
        } else if (name == "--sink") {
            const std::string sink = value();
            // Each branch assigns the whole list, so a second --sink replaces the first and does
            // not add to it.
            if (sink == "both")
                o.sinks = {"pipe", "file"};
            else if (sink == "pipe" || sink == "file")
                o.sinks = {sink};
            else
                usage_error("--sink wants pipe, file or both, not \"" + sink + "\"");
        } else if (name == "--no-memory") {
            o.memory = false;
        } else if (name == "--strict") {
            o.strict = true;
        } else if (name == "--quick") {
            // Works as seven assignments at this point in the command line: "--quick --repeats 7"
            // runs 7 repeats, while "--repeats 7 --quick" runs 3. Fields not listed here keep
            // their value.
            o.repeats = 3;
            o.filter_entries = 100000;
            o.repeater_copies = 100;
            o.orbit_len = 30000;
            o.drift_len = 100000;
            o.memory_large_mb = 64;
            o.memory_repeater_entries = 100000;
        } else if (name == "--only") {
            std::string list = value();
            std::size_t begin = 0;
            // The <= lets the empty piece after a trailing comma be seen. For "reprise," the
            // second round starts at 8, the length of the list, takes an empty name and is
            // rejected. After the last name begin becomes size + 1, which ends the loop.
            while (begin <= list.size()) {
                std::size_t end = list.find(',', begin);
                if (end == std::string::npos) end = list.size();
                std::string program = list.substr(begin, end - begin);
                if (!known_program(program)) usage_error("--only: no program named \"" + program + "\"");
                o.only.insert(program);
                begin = end + 1;
            }
        } else if (name == "--ours") {
            std::string pair = value();
            std::size_t equals = pair.find('=');
            // The split is at the first '=', so a path may itself contain one. The last test
            // refuses an empty path: in "reprise=" the sign is at 7 and the length is 8.
            if (equals == std::string::npos || !known_program(pair.substr(0, equals)) || equals + 1 == pair.size())
                usage_error("--ours wants PROGRAM=PATH, not \"" + pair + "\"");
            o.ours[pair.substr(0, equals)] = pair.substr(equals + 1);
        } else if (name == "--bin-dir") {
            o.bin_dir = value();
        } else if (name == "--baseline-dir") {
            o.baseline_dir = value();
        } else if (name == "--out-dir") {
            o.out_dir = value();
        } else if (name == "--label") {
            o.label = value();
        } else {
            usage_error("unknown option \"" + name + "\"");
        }
    }
    // Equal sizes are refused too. With --quick the large size is 64, so a small size of 64 stops
    // here unless a later option raises the large one.
    if (o.memory_small_mb >= o.memory_large_mb)
        usage_error("--memory-small-mb (" + std::to_string(o.memory_small_mb) + ") must be below --memory-large-mb (" +
                    std::to_string(o.memory_large_mb) + ")");
    return o;
}

}  // namespace cuekit::bench
