/*
 * Measures peak memory over repeated child runs and reduces a small and a large run to one figure
 * with a limit. peak_of fills each run, expect_lines may mark it as failed, and a settle function
 * then forms the figure only if neither run failed, so the verdict is empty for a failed pair.
 */
#include "memory.h"

#include "summary.h"

namespace cuekit::bench {

memory_run peak_of(const std::vector<std::string>& argv, const input_source& input, const std::string& work_dir,
                   int runs) {
    memory_run m;
    child_run run;
    run.argv = argv;
    run.input = input;
    run.stderr_path = work_dir + "/stderr.txt";
    run.fixed_layout = true;
    std::vector<double> peaks;
    for (int i = 0; i < runs; ++i) {
        run_outcome outcome = run_child(run);
        if (!succeeded(outcome)) {
            m.failure = describe_failure(outcome, run.stderr_path);
            // One failed run ends the measurement before any peak is stored.
            return m;
        }
        m.out_bytes = outcome.out_bytes;
        m.out_lines = outcome.out_lines;
        peaks.push_back(static_cast<double>(outcome.peak_rss_kb));
    }
    summary s = summarize(peaks);
    m.runs = s.count;
    m.peak_rss_kb = static_cast<long>(s.median);
    m.peak_low_kb = static_cast<long>(s.low);
    m.peak_high_kb = static_cast<long>(s.high);
    return m;
}

void expect_lines(memory_run& run, std::uint64_t lines) {
    // An earlier failure is kept, as it already explains a wrong count.
    if (run.failure.empty() && run.out_lines != lines)
        run.failure = "wrote " + std::to_string(run.out_lines) + " lines, not " + std::to_string(lines) +
                      ": it did not take in the whole input";
}

void settle_constant(memory_result& result, long tolerance_kb) {
    result.figure_name = std::string("growth");
    result.unit = std::string("KB");
    result.target = static_cast<double>(tolerance_kb);
    // Growth can be negative: 2100 KB small and 2096 KB large give -4, which meets the limit.
    if (result.small.failure.empty() && result.large.failure.empty())
        result.figure = static_cast<double>(result.large.peak_rss_kb - result.small.peak_rss_kb);
}

void settle_per_entry(memory_result& result, double bytes_per_entry) {
    result.figure_name = std::string("bytes per entry");
    result.unit = std::string("B");
    result.target = bytes_per_entry;
    // Requiring more entries in the large run prevents a zero divisor and unsigned wrap-around. A
    // rise of 64000 KB over 1024000 added entries gives 64 bytes.
    if (result.small.failure.empty() && result.large.failure.empty() && result.large.entries > result.small.entries)
        result.figure = static_cast<double>(result.large.peak_rss_kb - result.small.peak_rss_kb) * 1024.0 /
                        static_cast<double>(result.large.entries - result.small.entries);
}

std::string memory_verdict(const memory_result& result) {
    if (!result.figure) return {};
    return *result.figure <= result.target ? "met" : "NOT met";
}

}  // namespace cuekit::bench
