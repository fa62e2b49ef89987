#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "summary.h"

namespace cuekit::bench {

// One command timed in a case: our program, its C-library version, awk, cat or copy.
struct contestant {
    std::string name;               // "ours", "baseline", "mawk", "gawk", "cat", "copy"
    std::vector<std::string> argv;  // argv[0] is an absolute path
    std::string stdin_path;         // empty: /dev/null
    bool compare_output = true;     // false for cat and copy, whose bytes are the reference by construction

    // Filled by the measurement.
    std::string check;              // what the output check found
    bool timed = false;             // every timed run exited 0 with the checked output size
    std::string failure;            // why it was not timed
    std::uint64_t out_bytes = 0;   // of the checked run
    std::uint64_t out_lines = 0;
    std::vector<double> seconds;
    std::vector<double> user_seconds;
    std::vector<double> system_seconds;
    long peak_rss_kb = 0;
};

// How a ratio is formed and which way its target points.
enum class ratio_kind {
    speedup,     // their median time / ours: higher is better
    time_ratio,  // our median time / theirs: lower is better
};

struct comparison {
    std::string against;             // a contestant's name
    ratio_kind kind = ratio_kind::speedup;
    std::optional<double> target;    // none: shown without a target

    // Filled by the measurement.
    std::optional<double> value;
};

// One program on one input, with everything it is compared against.
struct bench_case {
    std::string program;       // "pullback"
    std::string title;         // "pullback 1000"
    std::string input_name;    // "canonical text", "messy text", "1000-entry script", "no input"
    std::string key;           // names its work files: "pullback-canonical-pipe"
    std::string sink = "pipe"; // where every contestant's stdout goes: "pipe" (read by the driver) or "file"
    std::string input_path;    // standard input of ours, the baseline and awk; empty: /dev/null
    bool rate_on_input = true; // the filters' rates count input; reprise's and the generators' count output
    std::uint64_t input_bytes = 0;
    std::uint64_t input_entries = 0;
    std::uint64_t expected_lines = 0;     // where known, the lines the baseline must write: it read all input
    std::vector<contestant> contestants;  // ours first, the baseline second
    std::vector<comparison> comparisons;

    // Filled by the measurement.
    bool measured = false;
    std::vector<std::string> notes;
    std::uint64_t bytes = 0;    // the bytes behind MB/s
    std::uint64_t entries = 0;  // the entries behind entries/s
    std::uint64_t output_bytes = 0;
    std::uint64_t output_lines = 0;
    // The baseline's median time over copy's: the most any program writing these
    // bytes to this sink could reach against the baseline. None when copy was not timed.
    std::optional<double> ceiling;
};

// The target of the comparison with the baseline, where there is one.
std::optional<double> baseline_target(const bench_case& c);
// True when that target lies above the ceiling: not even copy reaches it.
bool target_above_ceiling(const bench_case& c);

contestant* find_contestant(bench_case& c, const std::string& name);
const contestant* find_contestant(const bench_case& c, const std::string& name);

// A comparison's verdict: "met", "NOT met" or "" when it has no target or no value.
std::string verdict(const comparison& cmp);

}  // namespace cuekit::bench
