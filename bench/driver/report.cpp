/*
 * Presents the measured cases and memory results as console text, CSV rows and a Markdown summary.
 * Times and rates are worked out again from each contestant's samples at the point of use, while
 * ratios, targets and ceilings are taken from the case as they were settled earlier. The
 * formatting helpers are shared, so a ratio reads the same on the console and in the table. File
 * writers report a failure on stderr and return false; the Markdown is only returned as a string,
 * and write_text can store it.
 */
#include "report.h"

#include "figures.h"

#include <cmath>
#include <cstdio>

namespace cuekit::bench {

namespace {

// Gives only the number and its scale, since the column heading names the unit: 2500000 becomes
// "2.50 M", 45000 becomes "45.0 k" and 999 stays "999".
std::string per_second(double rate) {
    if (rate >= 1e6) return format("%.2f M", rate / 1e6);
    if (rate >= 1e3) return format("%.1f k", rate / 1e3);
    return format("%.0f", rate);
}

// Shorter times get more decimals so that they keep useful digits: 0.01234 shows as 0.0123, and
// 12.3456 as 12.35.
std::string seconds(double s) { return format(s >= 10 ? "%.2f" : s >= 1 ? "%.3f" : "%.4f", s); }

// Keeps about three significant digits: 1.5 gives "1.50x", 12.34 gives "12.3x" and 250 gives
// "250x".
std::string ratio_text(double value) {
    return format(value >= 100 ? "%.0fx" : value >= 10 ? "%.1fx" : "%.2fx", value);
}

std::string ratio_text(const comparison& cmp) { return cmp.value ? ratio_text(*cmp.value) : "-"; }

std::string ceiling_text(const bench_case& c) { return c.ceiling ? ratio_text(*c.ceiling) : "-"; }

// The sign follows the direction of the ratio: a speedup must reach its target, while the other
// kind, a share of time, must stay at or below it. Markdown takes the one-character signs; the
// console and the CSV stay with ASCII. The text is empty when there is no target.
std::string target_text(const comparison& cmp, bool unicode) {
    if (!cmp.target) return {};
    const char* sign = cmp.kind == ratio_kind::speedup ? (unicode ? "≥" : ">= ") : (unicode ? "≤" : "<= ");
    return sign + format("%gx", *cmp.target);
}

// Quotes a field only when a comma, quote or newline would break the row, and doubles inner
// quotes: a "b", c becomes "a ""b"", c".
std::string csv(const std::string& field) {
    bool plain = field.find_first_of(",\"\n") == std::string::npos;
    if (plain) return field;
    std::string quoted = "\"";
    for (char ch : field) {
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    return quoted + "\"";
}

// Six significant digits and no unit, so large values turn to exponent form: 1234567 is written as
// 1.23457e+06.
std::string csv_number(double value) { return format("%.6g", value); }

// Builds text for display, not for running. Arguments with a space, quote, dollar or brace are put
// in single quotes so that their limits show, and the input file is added as a redirection because
// it is not part of argv.
std::string command_line(const contestant& k) {
    std::string text;
    for (const std::string& arg : k.argv) {
        if (!text.empty()) text += ' ';
        text += arg.find_first_of(" \"$'{}") == std::string::npos ? arg : "'" + arg + "'";
    }
    if (!k.stdin_path.empty()) text += " < " + k.stdin_path;
    return text;
}

// The bytes belong to the case and not to the contestant, so contestants in a case are rated on
// the same amount: 50000000 bytes at a median of 0.25 s give 200. A median of zero yields 0
// instead of a division by zero.
double mb_per_second(const bench_case& c, const contestant& k) {
    double median = summarize(k.seconds).median;
    return median > 0 ? static_cast<double>(c.bytes) / 1e6 / median : 0;
}

double entries_per_second(const bench_case& c, const contestant& k) {
    double median = summarize(k.seconds).median;
    return median > 0 ? static_cast<double>(c.entries) / median : 0;
}

// Describes the side that the rates are based on: the input's entries and size, or else the
// output's, with the input name in front if there is one.
std::string describe_input(const bench_case& c) {
    if (c.rate_on_input) return c.input_name + ", " + grouped(c.input_entries) + " entries (" + megabytes(c.input_bytes) + ")";
    std::string text = c.input_name.empty() ? std::string() : c.input_name + ", ";
    return text + grouped(c.output_lines) + " entries out (" + megabytes(c.output_bytes) + ")";
}

// Mode "w" empties an existing file, so results of an earlier run under the same path are
// replaced. The caller has to test for null.
std::FILE* open_for_writing(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) std::fprintf(stderr, "cuekit-bench: cannot write %s\n", path.c_str());
    return f;
}

// The error flag must be read before fclose, after which the stream may not be touched. The result
// of fclose counts as well, because the last buffered bytes are written there and a full disk may
// show up only then. The file is closed in either case.
bool finish(std::FILE* f, const std::string& path) {
    bool ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "cuekit-bench: cannot write %s\n", path.c_str());
    return ok;
}

// Points into the case's own list, so the result is valid only as long as that list is unchanged.
// Null means that the case was not compared with this name.
const comparison* comparison_with(const bench_case& c, const std::string& name) {
    for (const comparison& cmp : c.comparisons)
        if (cmp.against == name) return &cmp;
    return nullptr;
}

// A dash stands both for a comparison that was not made and for one without a value, so the table
// does not tell them apart.
std::string markdown_cell(const bench_case& c, const std::string& against) {
    const comparison* cmp = comparison_with(c, against);
    if (cmp == nullptr || !cmp->value) return "-";
    std::string text = ratio_text(*cmp);
    if (cmp->target) text += " (" + target_text(*cmp, true) + ", " + verdict(*cmp) + ")";
    return text;
}

}  // namespace

void print_case(const bench_case& c) {
    std::printf("\n== %s | %s | stdout into a %s\n", c.title.c_str(), describe_input(c).c_str(), c.sink.c_str());
    for (const contestant& k : c.contestants) std::printf("   %-9s %s\n", k.name.c_str(), command_line(k).c_str());
    // Without bytes there is no rate to show, so the table is left out; the commands above, and
    // any notes below, are still printed.
    if (c.bytes > 0) {
        std::printf("   %-9s %-26s %9s %11s %10s  %s\n", "", "median s [min..max]", "MB/s", "entries/s", "peak RSS",
                    "output");
        for (const contestant& k : c.contestants) {
            // A contestant that was not timed keeps its row for the sake of its output check, with
            // the number columns left blank.
            if (!k.timed) {
                std::printf("   %-9s %-26s %9s %11s %10s  %s\n", k.name.c_str(), "not timed", "", "", "", k.check.c_str());
                continue;
            }
            summary s = summarize(k.seconds);
            std::string times = seconds(s.median) + " [" + seconds(s.low) + ".." + seconds(s.high) + "]";
            std::printf("   %-9s %-26s %9.1f %11s %10s  %s\n", k.name.c_str(), times.c_str(), mb_per_second(c, k),
                        per_second(entries_per_second(c, k)).c_str(), kilobytes(k.peak_rss_kb).c_str(), k.check.c_str());
        }
    }
    for (const comparison& cmp : c.comparisons) {
        if (!cmp.value) continue;
        // The wording depends on which way the ratio was formed: a speedup is their time over
        // ours, the other kind our time over theirs. A value of 2.00x is therefore good in the
        // first and bad in the second.
        const char* how = cmp.kind == ratio_kind::speedup ? "faster" : "of its time";
        std::string target = cmp.target ? "target " + target_text(cmp, false) : "no target";
        std::printf("   ours vs %-9s %8s %-12s %-16s %s\n", cmp.against.c_str(), ratio_text(cmp).c_str(), how,
                    target.c_str(), verdict(cmp).c_str());
    }
    if (c.ceiling)
        std::printf("   ceiling   %8s the baseline's speed: what copy reaches%s\n", ceiling_text(c).c_str(),
                    target_above_ceiling(c) ? ", below the target" : "");
    for (const std::string& note : c.notes) std::printf("   note: %s\n", note.c_str());
    // Stdout is buffered in blocks when it is not a terminal, so without the flush a finished case
    // could stay unseen while later ones run.
    std::fflush(stdout);
}

void print_memory(const memory_result& m) {
    auto line = [](const char* size, const memory_run& r) {
        if (!r.failure.empty())
            std::printf("     %-5s %-40s failed: %s\n", size, r.description.c_str(), r.failure.c_str());
        else
            std::printf("     %-5s %-40s peak %s [%s..%s of %d runs]\n", size, r.description.c_str(),
                        kilobytes(r.peak_rss_kb).c_str(), kilobytes(r.peak_low_kb).c_str(),
                        kilobytes(r.peak_high_kb).c_str(), r.runs);
    };
    std::printf("   %s\n", m.program.c_str());
    line("small", m.small);
    line("large", m.large);
    // The closing line needs the figure; without one, only the two runs are shown, each with its
    // peak or its failure.
    if (m.figure)
        std::printf("     %s %.1f %s, target <= %g %s: %s\n", m.figure_name.c_str(), *m.figure, m.unit.c_str(), m.target,
                    m.unit.c_str(), memory_verdict(m).c_str());
    std::fflush(stdout);
}

bool write_results_csv(const std::string& path, const run_context& ctx, const std::vector<bench_case>& cases) {
    std::FILE* f = open_for_writing(path);
    if (f == nullptr) return false;
    std::fprintf(f, "timestamp,label,program,input,sink,contestant,command,runs,median_s,min_s,max_s,user_s,sys_s,bytes,entries,"
                    "mb_per_s,entries_per_s,peak_rss_kb,output_check,vs_baseline,ceiling\n");
    for (const bench_case& c : cases) {
        const contestant* baseline = find_contestant(c, "baseline");
        // Zero stands for "no timed baseline" and leaves the vs_baseline column empty in the rows
        // of this case.
        const double baseline_time = baseline != nullptr && baseline->timed ? summarize(baseline->seconds).median : 0;
        for (const contestant& k : c.contestants) {
            if (!k.timed) continue;
            summary s = summarize(k.seconds);
            // The baseline's median over this one's; for copy, that is the ceiling.
            const std::string vs_baseline = baseline_time > 0 && s.median > 0 ? csv_number(baseline_time / s.median) : "";
            // The arguments must keep the order of the 21 names in the header, as nothing ties the
            // two together. The casts match %llu on platforms where uint64_t is unsigned long. The
            // temporary strings behind c_str() live until the call has ended.
            std::fprintf(f, "%s,%s,%s,%s,%s,%s,%s,%d,%s,%s,%s,%s,%s,%llu,%llu,%s,%s,%ld,%s,%s,%s\n", ctx.timestamp.c_str(),
                         csv(ctx.label).c_str(), csv(c.title).c_str(), csv(c.input_name).c_str(), c.sink.c_str(),
                         k.name.c_str(),
                         csv(command_line(k)).c_str(), s.count, csv_number(s.median).c_str(), csv_number(s.low).c_str(),
                         csv_number(s.high).c_str(), csv_number(summarize(k.user_seconds).median).c_str(),
                         csv_number(summarize(k.system_seconds).median).c_str(), static_cast<unsigned long long>(c.bytes),
                         static_cast<unsigned long long>(c.entries), csv_number(mb_per_second(c, k)).c_str(),
                         csv_number(entries_per_second(c, k)).c_str(), k.peak_rss_kb, csv(k.check).c_str(),
                         vs_baseline.c_str(), c.ceiling ? csv_number(*c.ceiling).c_str() : "");
        }
    }
    return finish(f, path);
}

bool write_ratios_csv(const std::string& path, const run_context& ctx, const std::vector<bench_case>& cases) {
    std::FILE* f = open_for_writing(path);
    if (f == nullptr) return false;
    // ceiling: the baseline's time over copy's, the case's reach for any program writing the same bytes;
    // above_ceiling, on the row against the baseline: whether its target lies beyond that.
    std::fprintf(f, "timestamp,label,program,input,sink,against,ratio,value,target,met,ceiling,above_ceiling\n");
    for (const bench_case& c : cases) {
        const std::string ceiling = c.ceiling ? csv_number(*c.ceiling) : "";
        for (const comparison& cmp : c.comparisons) {
            // A comparison without a value gets no row, so a reader of the file has to allow for
            // missing pairs.
            if (!cmp.value) continue;
            std::string target = cmp.target ? target_text(cmp, false) : "";
            // Leaves above_ceiling empty unless the row has both a baseline target and a ceiling;
            // an empty field thus means "does not apply", not "no".
            const bool against_baseline = cmp.against == "baseline" && cmp.target && c.ceiling;
            std::fprintf(f, "%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\n", ctx.timestamp.c_str(), csv(ctx.label).c_str(),
                         csv(c.title).c_str(), csv(c.input_name).c_str(), c.sink.c_str(), cmp.against.c_str(),
                         cmp.kind == ratio_kind::speedup ? "their_time/our_time" : "our_time/their_time",
                         csv_number(*cmp.value).c_str(), target.c_str(), verdict(cmp).c_str(), ceiling.c_str(),
                         against_baseline ? (target_above_ceiling(c) ? "yes" : "no") : "");
        }
    }
    return finish(f, path);
}

bool write_memory_csv(const std::string& path, const run_context& ctx, const std::vector<memory_result>& memory) {
    std::FILE* f = open_for_writing(path);
    if (f == nullptr) return false;
    std::fprintf(f, "timestamp,label,program,size,run,in_bytes,out_bytes,entries,runs,peak_rss_kb,min_kb,max_kb,failure\n");
    for (const memory_result& m : memory) {
        // Each program gives two rows, small before large. Failed runs are written too, with the
        // reason in the last column, so a peak should be read together with that column.
        const memory_run* runs[2] = {&m.small, &m.large};
        for (int i = 0; i < 2; ++i)
            std::fprintf(f, "%s,%s,%s,%s,%s,%llu,%llu,%llu,%d,%ld,%ld,%ld,%s\n", ctx.timestamp.c_str(), csv(ctx.label).c_str(),
                         csv(m.program).c_str(), i == 0 ? "small" : "large", csv(runs[i]->description).c_str(),
                         static_cast<unsigned long long>(runs[i]->in_bytes),
                         static_cast<unsigned long long>(runs[i]->out_bytes),
                         static_cast<unsigned long long>(runs[i]->entries), runs[i]->runs, runs[i]->peak_rss_kb,
                         runs[i]->peak_low_kb, runs[i]->peak_high_kb, csv(runs[i]->failure).c_str());
    }
    // The floor row has to fill the same 13 columns: the three sizes are 0, and the run count,
    // lowest, highest and failure fields stay empty.
    std::fprintf(f, "%s,%s,true,floor,a child started the same way,0,0,0,,%ld,,,\n", ctx.timestamp.c_str(),
                 csv(ctx.label).c_str(), ctx.spawn_floor_kb);
    return finish(f, path);
}

// Builds the text in reading order: machine and tools, method, the table of cases, targets beyond
// the ceiling, the memory table, then notes. The memory, ceiling and notes parts vanish when they
// have nothing to list.
std::string markdown_summary(const run_context& ctx, const std::vector<bench_case>& cases,
                             const std::vector<memory_result>& memory) {
    const machine_description& m = ctx.machine;
    std::string md;
    // The two spaces before the newline are Markdown's hard line break; without them this line and
    // the next would flow together.
    md += "Measured by `bench/run` on " + m.cpu + ", " + std::to_string(m.logical_cpus) + " logical CPUs, " + m.kernel +
          ", " + m.libc + ".  \n";
    md += "Programs: " + m.cxx_compiler + ", " + m.build + "; C baselines: " + m.c_compiler + ", -O2";
    for (const std::string& tool : ctx.tools) md += "; " + tool;
    md += ".  \n";
    // The sentence on stdout describes the sinks that occur in the cases, not the ones asked for.
    // With no cases at all it falls to the pipe wording.
    bool pipe = false, file = false;
    for (const bench_case& c : cases) {
        pipe = pipe || c.sink == "pipe";
        file = file || c.sink == "file";
    }
    const std::string sinks = pipe && file ? "into a pipe the driver reads (stdout: pipe) or into a regular file, "
                                             "truncated before each run (stdout: file); each ratio compares runs "
                                             "with the same stdout"
                              : file       ? "into a regular file, truncated before each run"
                                           : "into a pipe the driver reads";
    md += "Median of " + std::to_string(ctx.repeats) + " interleaved runs; a run is timed from start to exit, its output " +
          sinks + "; MB = 10^6 bytes. " + ctx.timestamp + (ctx.label.empty() ? "" : ", " + ctx.label) + ".\n\n";

    // The gawk column appears once at least one case has a comparison with it. The heading, the
    // separator and both kinds of row test this same flag, which keeps them at 10 or 11 cells
    // together.
    bool gawk = false;
    for (const bench_case& c : cases) gawk = gawk || comparison_with(c, "gawk") != nullptr;
    md += "| program | input | stdout | MB/s | entries/s | vs C baseline | vs mawk |";
    md += gawk ? " vs gawk |" : "";
    md += " time vs cat | time vs copy | ceiling |\n|---|---|---|--:|--:|---|---|";
    md += gawk ? "---|" : "";
    md += "---|--:|--:|\n";
    for (const bench_case& c : cases) {
        const contestant* ours = find_contestant(c, "ours");
        // A case that was not measured still takes a row with the full number of cells, and its
        // "see below" points to the notes at the end. The test also guards the uses of ours
        // further down.
        if (!c.measured || ours == nullptr) {
            md += "| `" + c.title + "` | " + c.input_name + " | " + c.sink + " | not measured (see below) | | | |" +
                  (gawk ? " |" : "") + " | | |\n";
            continue;
        }
        md += "| `" + c.title + "` | " + describe_input(c) + " | " + c.sink + " | " + format("%.1f", mb_per_second(c, *ours)) + " | " +
              per_second(entries_per_second(c, *ours)) + " | " + markdown_cell(c, "baseline") + " | " +
              markdown_cell(c, "mawk") + " |";
        if (gawk) {
            md += ' ';
            md += markdown_cell(c, "gawk");
            md += " |";
        }
        md += ' ';
        md += markdown_cell(c, "cat");
        md += " | " + markdown_cell(c, "copy") + " | " + ceiling_text(c) + " |\n";
    }
    md += "\n*time vs copy*: our time over that of a plain copy of the same bytes to the same stdout in 1 MiB "
          "read/write blocks; *ceiling*: the C baseline's time over copy's, the most that any program writing "
          "these bytes there could reach against the baseline.\n";
    bool above = false;
    for (const bench_case& c : cases) {
        // baseline_target is dereferenced below without a test of its own, so this check must come
        // first.
        if (!target_above_ceiling(c)) continue;
        // The blank line that separates the list from the paragraph is added once, before the
        // first item.
        if (!above) md += "\n";
        above = true;
        md += "- `" + c.title + "`, " + c.input_name + ", " + c.sink + ": target " +
              format("%g", *baseline_target(c)) + "x above what copy reaches (" + ceiling_text(c) + ")\n";
    }

    if (!memory.empty()) {
        md += "\n| program | small run | peak RSS | large run | peak RSS | growth | target |\n";
        md += "|---|---|--:|---|--:|--:|---|\n";
        for (const memory_result& r : memory) {
            // A failed run shows the word instead of its peak, so that a number from an incomplete
            // run is not taken for a result.
            auto peak = [](const memory_run& run) { return run.failure.empty() ? kilobytes(run.peak_rss_kb) : "failed"; };
            std::string growth = r.figure ? format("%.1f", *r.figure) + " " + r.unit +
                                                (r.figure_name == "growth" ? "" : " per entry")
                                          : "-";
            // The limit is shown even when no figure was obtained; only the verdict is then left
            // out.
            std::string target = "≤" + format("%g", r.target) + " " + r.unit +
                                 (r.figure_name == "growth" ? "" : " per entry") +
                                 (r.figure ? ", " + memory_verdict(r) : "");
            md += "| `" + r.program + "` | " + r.small.description + " | " + peak(r.small) + " | " + r.large.description +
                  " | " + peak(r.large) + " | " + growth + " | " + target + " |\n";
        }
        md += "\nPeak RSS as the kernel reports it for the child (ru_maxrss); a child started the same way running `true` "
              "peaks at " +
              kilobytes(ctx.spawn_floor_kb) + ".\n";
    }

    // Works on a copy because the context is const, and so that notes on the whole run come before
    // those of single cases.
    std::vector<std::string> notes = ctx.notes;
    for (const bench_case& c : cases)
        for (const std::string& note : c.notes) notes.push_back("`" + c.title + "`, " + c.input_name + ", " + c.sink + ": " + note);
    // Adds the output differences of contestants other than ours and the baseline, as long as
    // their output was to be compared. rfind with position 0 tests the start of the text only. The
    // word is the one first_difference begins its result with, so a new wording there has to be
    // matched here.
    for (const bench_case& c : cases)
        for (const contestant& k : c.contestants)
            if (k.compare_output && k.name != "ours" && k.name != "baseline" && k.check.rfind("differs", 0) == 0)
                notes.push_back("`" + c.title + "`, " + c.input_name + ", " + c.sink + ": " + k.name + "'s output " +
                                k.check);
    if (!notes.empty()) {
        md += "\n";
        for (const std::string& note : notes) md += "- " + note + "\n";
    }
    return md;
}

// The result of fwrite is not looked at, because a short write sets the stream's error flag and
// finish turns that into the message and the false result.
bool write_text(const std::string& path, const std::string& text) {
    std::FILE* f = open_for_writing(path);
    if (f == nullptr) return false;
    std::fwrite(text.data(), 1, text.size(), f);
    return finish(f, path);
}

}  // namespace cuekit::bench
