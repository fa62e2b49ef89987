#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace cuekit::bench {

// One run whose peak resident memory is recorded.
struct memory_run {
    std::string description;   // "1.0 MB in", "orbitgen 0 1 0 6000"
    std::uint64_t in_bytes = 0;
    std::uint64_t out_bytes = 0;
    std::uint64_t out_lines = 0;
    std::uint64_t entries = 0;  // entries read (filters, reprise) or written (generators)
    long peak_rss_kb = 0;       // the median over the runs
    long peak_low_kb = 0;
    long peak_high_kb = 0;
    int runs = 0;
    std::string failure;
};

// A program's peaks at a small and a large size, and what they show.
struct memory_result {
    std::string program;
    memory_run small;
    memory_run large;
    std::string figure_name;  // "growth" (KB) or "bytes per entry"
    std::string unit;
    std::optional<double> figure;
    double target = 0;        // the figure must not exceed it
};

// The peak of `runs` runs with a fixed address-space layout: the median.
memory_run peak_of(const std::vector<std::string>& argv, const input_source& input, const std::string& work_dir,
                   int runs);

// Marks a run failed unless it wrote `lines` lines: a peak counts only if the whole input was taken in.
void expect_lines(memory_run& run, std::uint64_t lines);

// The filters and generators must hold the same peak whatever the size: the figure is large - small, in KB.
void settle_constant(memory_result& result, long tolerance_kb);

// reprise may grow with its script: the figure is the growth per loaded entry, in bytes.
void settle_per_entry(memory_result& result, double bytes_per_entry);

std::string memory_verdict(const memory_result& result);

}  // namespace cuekit::bench
