// Times the suite's programs against their plain C-library versions, awk, cat
// and a plain copy through user space in one session, and writes the figures
// for the README.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_case.h"
#include "case_list.h"
#include "child_process.h"
#include "figures.h"
#include "machine.h"
#include "measure.h"
#include "memory.h"
#include "options.h"
#include "report.h"
#include "script_text.h"

using namespace cuekit::bench;

namespace {

// The trailing Z is literal text and holds because gmtime_r yields UTC. The 20 characters and the
// terminator fit in the buffer.
std::string utc_timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Integer division rounded up: 7 over 3 gives 9 / 3 = 3, while 6 over 3 stays 2. b must not be
// zero, and a + b must not overflow.
std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// The programs that were located, in the order main tried them. With at most five entries, a
// linear search by name is enough.
struct program_set {
    std::vector<std::pair<std::string, program_binaries>> found;
    bool has(const std::string& name) const {
        for (const auto& p : found)
            if (p.first == name) return true;
        return false;
    }
    const program_binaries& operator[](const std::string& name) const {
        for (const auto& p : found)
            if (p.first == name) return p.second;
        // Reached only for an absent name, so callers must test has() first; on an empty set there
        // is no front element to return.
        return found.front().second;
    }
};

// Several cases can share a program, at least one per sink, and the first in list order is
// returned. The pointer refers into the vector, so it holds only while the vector is left
// unchanged.
const bench_case* case_of(const std::vector<bench_case>& cases, const std::string& program) {
    for (const bench_case& c : cases)
        if (c.program == program) return &c;
    return nullptr;
}

// Peaks of a filter on a few MB of canonical text and on the same text fed over and over.
memory_result filter_memory(const std::string& program, const std::vector<std::string>& argv,
                            const std::string& small_path, const text_size& small, std::uint64_t copies,
                            const std::string& work, int runs) {
    memory_result r;
    r.program = program;
    // Both sizes come through the same pipe, so only the amount differs.
    r.small = peak_of(argv, {small_path, 1}, work, runs);
    // peak_of returns a whole new memory_run, so the input sizes and description have to be filled
    // in after the assignment, not before.
    r.small.description = megabytes(small.bytes) + " in";
    r.small.in_bytes = small.bytes;
    r.small.entries = small.entries;
    r.large = peak_of(argv, {small_path, copies}, work, runs);
    r.large.description = megabytes(small.bytes * copies) + " in";
    r.large.in_bytes = small.bytes * copies;
    r.large.entries = small.entries * copies;
    // program holds a case title here, hence the test for a prefix rather than for equality. Only
    // pullback is held to one output line per entry; other filters get no line check.
    if (program.rfind("pullback", 0) == 0) {
        expect_lines(r.small, r.small.entries);
        expect_lines(r.large, r.large.entries);
    }
    return r;
}

// Generators read no input, so the amount of work is set through the length passed to `arguments`.
// Both runs use the same binary and argument builder and differ only in that length.
memory_result generator_memory(const std::string& program, const std::string& binary,
                               std::vector<std::string> (*arguments)(std::uint64_t), std::uint64_t small_len,
                               std::uint64_t large_len, const std::string& work, int runs) {
    memory_result r;
    r.program = program;
    memory_run* sizes[2] = {&r.small, &r.large};
    const std::uint64_t lens[2] = {small_len, large_len};
    for (int i = 0; i < 2; ++i) {
        std::vector<std::string> argv = {binary};
        std::string description = program;
        for (const std::string& arg : arguments(lens[i])) {
            argv.push_back(arg);
            description += " " + arg;
        }
        *sizes[i] = peak_of(argv, {}, work, runs);
        // Uses the bytes actually written rather than the size aimed for, as the length was only
        // an estimate.
        sizes[i]->description = description + " (" + megabytes(sizes[i]->out_bytes) + " out)";
    }
    return r;
}

// Peaks of ours at a small and a large size, for the programs that were timed.
std::vector<memory_result> measure_memory(const options& o, const program_set& programs,
                                          const std::vector<bench_case>& cases, const std::string& script_path,
                                          const text_size& script, const std::string& work, run_context& ctx) {
    std::vector<memory_result> memory;
    std::printf("\n== peak memory of ours (ru_maxrss), small and large runs\n");
    // The peak of a program that does nothing, measured with the same settings, shows how much of
    // the other peaks comes from merely starting a process.
    memory_run floor =
        peak_of({find_in_path("true").empty() ? "/bin/true" : find_in_path("true")}, {}, work, o.memory_runs);
    ctx.spawn_floor_kb = floor.peak_rss_kb;
    std::printf("   floor: `true` started the same way peaks at %ld KB\n", floor.peak_rss_kb);
    const std::string small_path = work + "/memory-small.txt";
    text_size small{};
    // The small runs move a few MB, more than the programs' buffers and widened pipes hold, so that
    // both runs have filled every buffer and only the amount of text differs.
    const std::uint64_t small_bytes = o.memory_small_mb * 1000000;
    // Written once and shared by both filters. Its byte count later decides how many copies make
    // up the large run.
    if (programs.has("pullback") || programs.has("kindsieve")) small = write_canonical_script(small_path, 0, small_bytes);
    for (const char* name : {"pullback", "kindsieve", "reprise", "orbitgen", "driftgen"}) {
        if (!programs.has(name)) continue;
        const bench_case* c = case_of(cases, name);
        const std::string& binary = programs[name].ours;
        memory_result r;
        // The memory runs take their arguments or output size from the program's first case, so
        // without a measured first case there is nothing to build on. The program is then skipped
        // with a note.
        if (c == nullptr || !c->measured) {
            std::string note = std::string(name) + ": memory not measured, as the program was not timed";
            std::printf("   %s\n", note.c_str());
            ctx.notes.push_back(note);
            continue;
        }
        if (std::string(name) == "pullback" || std::string(name) == "kindsieve") {
            // Rounding up makes the large run at least as big as asked: 200 MB from a 3 MB file
            // takes 67 copies, which is 201 MB.
            const std::uint64_t copies = ceil_div(o.memory_large_mb * 1000000, small.bytes);
            // Contestant 0 is ours. Reusing its argv means memory is measured with the same
            // arguments that were timed.
            r = filter_memory(c->title, c->contestants[0].argv, small_path, small, copies, work, o.memory_runs);
            settle_constant(r, o.memory_tolerance_kb);
        } else if (std::string(name) == "reprise") {
            const std::vector<std::string> argv = {binary, "0", "1"};
            // This division rounds down: 10000000 entries wanted from a script of 3000000 gives 3
            // copies. At least 2 are needed, because settle_per_entry divides by the difference in
            // entries, which one copy would make zero.
            const std::uint64_t copies = std::max<std::uint64_t>(2, o.memory_repeater_entries / script.entries);
            r.program = "reprise 0 1";
            r.small = peak_of(argv, {script_path, 1}, work, o.memory_runs);
            r.small.entries = script.entries;
            r.small.in_bytes = script.bytes;
            r.small.description = grouped(r.small.entries) + " entries";
            // The line check has to come before settle_per_entry, which forms no figure once
            // either run is marked as failed.
            expect_lines(r.small, r.small.entries);
            r.large = peak_of(argv, {script_path, copies}, work, o.memory_runs);
            r.large.entries = script.entries * copies;
            r.large.in_bytes = script.bytes * copies;
            r.large.description = grouped(r.large.entries) + " entries";
            expect_lines(r.large, r.large.entries);
            // Memory may grow with the number of entries here, so the limit is 64 bytes for each
            // added entry instead of a fixed number of KB.
            settle_per_entry(r, 64);
        } else {
            // Lengths for about the small and the large size of output, from the timed run's bytes per step.
            const bool orbit = std::string(name) == "orbitgen";
            // A timed run of 1000000 steps that wrote 20000000 bytes gives 20 bytes per step, so 3
            // MB of output needs a length of 150000. Dividing by the matching timed length
            // matters, as the two generators have separate ones.
            const double per_step = static_cast<double>(c->output_bytes) /
                                    static_cast<double>(orbit ? o.orbit_len : o.drift_len);
            const auto len_for = [per_step](double bytes) {
                // If the timed run wrote nothing, 1 byte per step is assumed, which avoids
                // dividing by zero.
                return static_cast<std::uint64_t>(std::ceil(bytes / (per_step > 0 ? per_step : 1)));
            };
            r = generator_memory(name, binary, orbit ? orbitgen_arguments : driftgen_arguments,
                                 len_for(static_cast<double>(small_bytes)),
                                 len_for(static_cast<double>(o.memory_large_mb) * 1e6), work, o.memory_runs);
            settle_constant(r, o.memory_tolerance_kb);
        }
        print_memory(r);
        memory.push_back(std::move(r));
    }
    // The result is ignored because the file exists only when a filter was located.
    std::remove(small_path.c_str());
    return memory;
}

}  // namespace

// The stages depend on each other: tools and programs are located, inputs are generated, cases are
// built from both, then timing, memory and reports follow. Each stage reads what the earlier ones
// left in ctx, programs and cases.
int main(int argc, char** argv) {
    options o = parse_options(argc, argv);
    const std::string work = o.out_dir + "/work";
    std::error_code error;
    // The error_code overload reports failure through `error` instead of throwing. A directory
    // that already exists is not a failure.
    std::filesystem::create_directories(work, error);
    if (error) {
        std::fprintf(stderr, "cuekit-bench: cannot create %s: %s\n", work.c_str(), error.message().c_str());
        return 1;
    }

    // ctx collects machine facts, tool versions and notes along the way. The report writers take
    // it at the end, so a note has to be added before they run.
    run_context ctx;
    ctx.machine = describe_machine();
    ctx.timestamp = utc_timestamp();
    ctx.label = o.label;
    ctx.repeats = o.repeats;

    tool_paths tools;
    // The two awks are optional, and an empty path just drops them. cat and the copy program are
    // required, and the run ends without them.
    tools.mawk = find_in_path("mawk");
    tools.gawk = find_in_path("gawk");
    tools.cat = find_in_path("cat");
    if (tools.cat.empty()) {
        std::fprintf(stderr, "cuekit-bench: cat is not in PATH\n");
        return 1;
    }
    tools.copy = CUEKIT_BENCH_COPY;
    if (!is_executable(tools.copy)) {
        std::fprintf(stderr, "cuekit-bench: no %s (it is built with the driver)\n", tools.copy.c_str());
        return 1;
    }
    if (!tools.mawk.empty()) {
        std::string version = first_output_line(tools.mawk, "-Wversion", work);
        // A mawk that printed no version line is still listed, by its bare name.
        ctx.tools.push_back(version.empty() ? "mawk" : version);
    } else {
        ctx.notes.push_back("mawk is not installed: the filters are not compared with it");
    }
    if (!tools.gawk.empty()) ctx.tools.push_back(first_output_line(tools.gawk, "--version", work));

    std::printf("cuekit-bench: %s, %d logical CPUs; %s\n", ctx.machine.cpu.c_str(), ctx.machine.logical_cpus,
                ctx.machine.cxx_compiler.c_str());
    std::printf("each contestant: %d timed runs, interleaved, after one checked run; times are wall clock from start "
                "to exit; stdout into %s\n",
                o.repeats, o.sinks.size() == 2 ? "a pipe the driver reads, then into a regular file" :
                           o.sinks[0] == "pipe" ? "a pipe the driver reads" : "a regular file");

    program_set programs;
    for (const char* name : {"pullback", "kindsieve", "reprise", "orbitgen", "driftgen"}) {
        // An empty `only` set selects every program. Names left out of a non-empty set are skipped
        // without a note, as that was asked for.
        if (!o.only.empty() && o.only.count(name) == 0) continue;
        program_binaries bin;
        std::string why_not;
        // A program that cannot be located costs its own cases, not the whole run. It still counts
        // as a missed target in the strict check at the end.
        if (!locate_program(name, o, bin, why_not)) {
            ctx.notes.push_back(why_not);
            std::printf("note: %s\n", why_not.c_str());
            continue;
        }
        // Noted in the report so that figures taken with a substitute binary are not read as those
        // of the program itself.
        if (o.ours.count(name) != 0) {
            std::string note = std::string(name) + ": ours is " + bin.ours + ", standing in for the program";
            ctx.notes.push_back(note);
            std::printf("note: %s\n", note.c_str());
        }
        programs.found.push_back({name, bin});
    }

    std::vector<bench_case> cases;
    const std::string canonical_path = work + "/canonical.txt";
    const std::string messy_path = work + "/messy.txt";
    const std::string script_path = work + "/script.txt";
    text_size script{};
    if (programs.has("pullback") || programs.has("kindsieve")) {
        std::printf("generating %llu entries of canonical and of messy text...\n",
                    static_cast<unsigned long long>(o.filter_entries));
        // Generating may take a while, and stdout is buffered when it is not a terminal, so the
        // message is pushed out first.
        std::fflush(stdout);
        if (!tools.mawk.empty() || !tools.gawk.empty())
            ctx.notes.push_back("awk is timed on canonical text only: it splits lines, not entries, so on messy text "
                                "it cannot do the same work");
        text_size canonical = write_canonical_script(canonical_path, o.filter_entries);
        text_size messy = write_messy_script(messy_path, o.filter_entries);
        for (const char* name : {"pullback", "kindsieve"})
            if (programs.has(name))
                add_filter_cases(cases, name, programs[name], o, tools, canonical_path, canonical.bytes, messy_path,
                                 messy.bytes, o.filter_entries);
    }
    if (programs.has("reprise")) {
        // The sizes are kept beyond this block because measure_memory scales its repeater runs
        // from them. Without reprise they stay zero and go unused.
        script = write_repeater_script(script_path, o.repeater_entries);
        add_repeater_case(cases, programs["reprise"], o, tools, script_path, script.bytes);
    }
    if (programs.has("orbitgen")) add_generator_case(cases, "orbitgen", programs["orbitgen"], tools, orbitgen_arguments(o.orbit_len));
    if (programs.has("driftgen")) add_generator_case(cases, "driftgen", programs["driftgen"], tools, driftgen_arguments(o.drift_len));

    // Each case once per sink, side by side, so every ratio compares runs that wrote to the same kind of sink.
    std::vector<bench_case> per_sink;
    // Cases A and B with sinks pipe and file become A-pipe, A-file, B-pipe, B-file.
    for (const bench_case& c : cases)
        for (const std::string& sink : o.sinks) {
            per_sink.push_back(c);
            per_sink.back().sink = sink;
            // measure_case names its work files after the key, so the sink must be part of it to
            // keep the two variants apart.
            per_sink.back().key += "-" + sink;
        }
    cases = std::move(per_sink);
    if (std::find(o.sinks.begin(), o.sinks.end(), "file") != o.sinks.end())
        ctx.notes.push_back("with stdout a regular file, GNU cat copies file to file in the kernel (copy_file_range), "
                            "so its time there is that of moving the bytes without a pass through user space; "
                            "copy passes them through user space, as any program writing them must");

    // Timing has to precede measure_memory, which relies on the measured flag and output_bytes
    // that measure_case sets.
    for (bench_case& c : cases) {
        measure_case(c, o.repeats, work);
        print_case(c);
    }

    std::vector<memory_result> memory;
    if (o.memory && !programs.found.empty())
        memory = measure_memory(o, programs, cases, script_path, script, work, ctx);

    const std::string md = markdown_summary(ctx, cases, memory);
    bool written = write_results_csv(o.out_dir + "/results.csv", ctx, cases);
    // The call stands to the left of && so that each file is still attempted after an earlier one
    // failed, while `written` stays true only if all succeed.
    written = write_ratios_csv(o.out_dir + "/ratios.csv", ctx, cases) && written;
    written = write_memory_csv(o.out_dir + "/memory.csv", ctx, memory) && written;
    written = write_text(o.out_dir + "/results.md", md) && written;
    std::printf("\n%s\n", md.c_str());
    std::printf("written: %s/results.csv, ratios.csv, memory.csv, results.md\n", o.out_dir.c_str());

    // A program whose output differs from its baseline, or that fails a run, is a failure of the
    // benchmark, not a slow result.
    bool outputs_agree = true;
    // Strict success needs each requested program to have been found: five by default, otherwise
    // as many as `only` names.
    bool targets_met = programs.found.size() == (o.only.empty() ? 5 : o.only.size());
    for (const bench_case& c : cases) {
        // A case stays unmeasured when its baseline failed or wrote the wrong number of lines, or
        // when ours failed or gave different output.
        if (!c.measured) outputs_agree = false;
        for (const comparison& cmp : c.comparisons)
            if (cmp.target && verdict(cmp) != "met") targets_met = false;
    }
    for (const memory_result& m : memory) {
        if (!m.small.failure.empty() || !m.large.failure.empty()) outputs_agree = false;
        // The verdict is empty when no figure could be formed, and that counts as a missed target
        // too.
        if (memory_verdict(m) != "met") targets_met = false;
    }
    if (o.strict && !targets_met) std::printf("not every target was measured and met\n");
    // Missed targets affect the exit status only in strict mode; a failed write or an unmeasured
    // case gives 1 in either mode.
    return written && outputs_agree && (!o.strict || targets_met) ? 0 : 1;
}
