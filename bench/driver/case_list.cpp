/*
 * Builds the list of benchmark cases without running anything: each adder assembles command lines,
 * input paths and targets, and appends finished cases to the caller's vector. locate_program
 * should succeed first, because the adders take the binaries' paths unchecked. Contestants go in
 * with ours first and the baseline second, followed by whichever tools are installed. Comparisons
 * refer to contestants by name alone, so a name must be spelled the same in both lists.
 */
#include "case_list.h"

#include "child_process.h"

#include <utility>

namespace cuekit::bench {

namespace {

// The entry line as awk's printf writes it.
const std::string awk_print = "printf \"%d %d %d %d %d %f %f %f %d\\n\",$1,$2,$3,$4,$5,$6,$7,$8,$9";

// For pullback the first awk rule changes the time field and the second, having no pattern, prints
// every entry. Any other program name gets the kindsieve filter, where $1>=10 equals the
// baseline's kind > 9 because kinds are integers.
std::vector<std::string> awk_command(const std::string& awk, const std::string& program, int amount) {
    if (program == "pullback")
        return {awk, "-v", "a=" + std::to_string(amount), "$2>7999{$2-=a}{" + awk_print + "}"};
    return {awk, "!($2>=14300&&$1>=10){" + awk_print + "}"};
}

// Only for display: the arguments are not quoted, so the text is no substitute for argv.
std::string joined(const std::string& program, const std::vector<std::string>& args) {
    std::string text = program;
    for (const std::string& arg : args) text += " " + arg;
    return text;
}

contestant make(const std::string& name, std::vector<std::string> argv, const std::string& stdin_path) {
    contestant k;
    k.name = name;
    k.argv = std::move(argv);
    k.stdin_path = stdin_path;
    return k;
}

// cat and copy move the bytes the case is about: the filters' input, or the
// baseline's output (an empty path, filled in once that output is known).
void add_movers(bench_case& c, const tool_paths& tools, const std::string& stdin_path) {
    for (const auto& [name, path] : {std::pair{"cat", tools.cat}, std::pair{"copy", tools.copy}}) {
        // A tool that is not installed has an empty path and gets no contestant.
        if (path.empty()) continue;
        contestant k = make(name, {path}, stdin_path);
        // Without this the output check would treat the mover like a program that has to reproduce
        // the baseline's output.
        k.compare_output = false;
        c.contestants.push_back(std::move(k));
    }
}

std::vector<std::string> with_args(const std::string& path, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {path};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

comparison compare(const std::string& against, ratio_kind kind, std::optional<double> target) {
    comparison cmp;
    cmp.against = against;
    cmp.kind = kind;
    cmp.target = target;
    return cmp;
}

}  // namespace

// Fills in both paths even when it returns false, and reports only the first binary that is
// missing.
bool locate_program(const std::string& program, const options& o, program_binaries& found, std::string& why_not) {
    // An entry for this program in o.ours takes precedence over the one in bin_dir.
    auto stand_in = o.ours.find(program);
    found.ours = stand_in != o.ours.end() ? stand_in->second : o.bin_dir + "/" + program;
    found.baseline = o.baseline_dir + "/" + program + "_baseline";
    if (!is_executable(found.ours)) {
        why_not = program + ": skipped, no program at " + found.ours + " (not built yet?)";
        return false;
    }
    if (!is_executable(found.baseline)) {
        why_not = program + ": skipped, no C-library baseline at " + found.baseline;
        return false;
    }
    return true;
}

// Appends two cases, canonical first and then messy, which share the arguments and the entry count
// but differ in file, size, key and targets.
void add_filter_cases(std::vector<bench_case>& cases, const std::string& program, const program_binaries& bin,
                      const options& o, const tool_paths& tools, const std::string& canonical_path,
                      std::uint64_t canonical_bytes, const std::string& messy_path, std::uint64_t messy_bytes,
                      std::uint64_t entries) {
    // kindsieve takes no arguments; its limits are built into the program and repeated in the awk
    // command.
    const std::vector<std::string> args =
        program == "pullback" ? std::vector<std::string>{std::to_string(o.amount)} : std::vector<std::string>{};
    for (int messy = 0; messy < 2; ++messy) {
        bench_case c;
        c.program = program;
        c.title = joined(program, args);
        c.input_name = messy ? "messy text" : "canonical text";
        c.key = program + (messy ? "-messy" : "-canonical");
        c.input_path = messy ? messy_path : canonical_path;
        c.input_bytes = messy ? messy_bytes : canonical_bytes;
        c.input_entries = entries;
        // pullback prints one line per entry, so the count is known beforehand. kindsieve drops
        // entries, so its expected_lines stays 0, meaning unknown.
        if (program == "pullback") c.expected_lines = entries;
        c.contestants.push_back(make("ours", with_args(bin.ours, args), c.input_path));
        c.contestants.push_back(make("baseline", with_args(bin.baseline, args), c.input_path));
        c.comparisons.push_back(compare("baseline", ratio_kind::speedup, messy ? 15.0 : 60.0));
        // The awks run on canonical text only, and each comparison is added together with its
        // contestant.
        if (!messy) {
            if (!tools.mawk.empty()) {
                c.contestants.push_back(make("mawk", awk_command(tools.mawk, program, o.amount), c.input_path));
                c.comparisons.push_back(compare("mawk", ratio_kind::speedup, 20.0));
            }
            if (!tools.gawk.empty()) {
                c.contestants.push_back(make("gawk", awk_command(tools.gawk, program, o.amount), c.input_path));
                c.comparisons.push_back(compare("gawk", ratio_kind::speedup, std::nullopt));
            }
        }
        add_movers(c, tools, c.input_path);
        // The cat and copy comparisons are added even when the tool is absent; find_contestant
        // then returns null for that name. The explicit optional gives both branches of the
        // conditional a common type.
        c.comparisons.push_back(compare("cat", ratio_kind::time_ratio, messy ? std::nullopt : std::optional<double>(3.0)));
        c.comparisons.push_back(compare("copy", ratio_kind::time_ratio, std::nullopt));
        cases.push_back(std::move(c));
    }
}

// Here the work lies in the output, since a short script is printed many times over, so rates
// count output and the movers get an empty path in place of the script.
void add_repeater_case(std::vector<bench_case>& cases, const program_binaries& bin, const options& o,
                       const tool_paths& tools, const std::string& script_path, std::uint64_t script_bytes) {
    // The first argument is the start time 0, the second the number of copies.
    const std::vector<std::string> args = {"0", std::to_string(o.repeater_copies)};
    bench_case c;
    c.program = "reprise";
    c.title = joined("reprise", args);
    c.input_name = std::to_string(o.repeater_entries) + "-entry script";
    c.key = "reprise";
    c.input_path = script_path;
    c.rate_on_input = false;
    c.input_bytes = script_bytes;
    c.input_entries = o.repeater_entries;
    // Each copy prints every entry: 1000 entries and 10 copies make 10000 lines.
    c.expected_lines = o.repeater_entries * o.repeater_copies;
    c.contestants.push_back(make("ours", with_args(bin.ours, args), script_path));
    c.contestants.push_back(make("baseline", with_args(bin.baseline, args), script_path));
    add_movers(c, tools, "");
    c.comparisons.push_back(compare("baseline", ratio_kind::speedup, 50.0));
    c.comparisons.push_back(compare("cat", ratio_kind::time_ratio, 3.0));
    c.comparisons.push_back(compare("copy", ratio_kind::time_ratio, std::nullopt));
    // With 1024 entries and 10 copies the baseline prints 10230 lines where 10240 are expected.
    // The case is still added, with a note to explain the mismatch.
    if (o.repeater_entries >= 1024)
        c.notes.push_back("the baseline's table holds 1023 entries, so its output will not match with this script");
    cases.push_back(std::move(c));
}

// The commands read no input, so the empty path gives them /dev/null. expected_lines stays 0, as
// the line count depends on arguments this function does not interpret.
void add_generator_case(std::vector<bench_case>& cases, const std::string& program, const program_binaries& bin,
                        const tool_paths& tools, const std::vector<std::string>& args) {
    bench_case c;
    c.program = program;
    c.title = joined(program, args);
    c.input_name = "no input";
    c.key = program;
    c.rate_on_input = false;
    c.contestants.push_back(make("ours", with_args(bin.ours, args), ""));
    c.contestants.push_back(make("baseline", with_args(bin.baseline, args), ""));
    add_movers(c, tools, "");
    c.comparisons.push_back(compare("baseline", ratio_kind::speedup, 10.0));
    c.comparisons.push_back(compare("cat", ratio_kind::time_ratio, std::nullopt));
    c.comparisons.push_back(compare("copy", ratio_kind::time_ratio, std::nullopt));
    cases.push_back(std::move(c));
}

// The order is start, t, d, len. With a step of 1 a length of 1000 gives 1000 lines for the first
// series, 899 for the second and 799 for the third, 2698 in all.
std::vector<std::string> orbitgen_arguments(std::uint64_t len) { return {"0", "1", "0", std::to_string(len)}; }

// Here t comes first and start third, unlike orbitgen. Starting at 0 with a step of 1, len is also
// the number of lines.
std::vector<std::string> driftgen_arguments(std::uint64_t len) {
    return {"1", "0", "0", std::to_string(len), "0.3", "0.3"};
}

}  // namespace cuekit::bench
