#pragma once

#include <string>
#include <vector>

#include "bench_case.h"
#include "machine.h"
#include "memory.h"

namespace cuekit::bench {

// What describes the whole run in every result file.
struct run_context {
    machine_description machine;
    std::vector<std::string> tools;   // versions of awk and the like, one line each
    std::string timestamp;            // UTC, ISO 8601
    std::string label;
    int repeats = 0;
    long spawn_floor_kb = 0;          // peak RSS of `true` started the same way
    std::vector<std::string> notes;   // programs skipped, binaries standing in
};

void print_case(const bench_case& c);
void print_memory(const memory_result& m);

// One row per case and contestant: times, rates, peak memory, output check.
bool write_results_csv(const std::string& path, const run_context& ctx, const std::vector<bench_case>& cases);
// One row per case and comparison: the ratio, its target and whether it is met.
bool write_ratios_csv(const std::string& path, const run_context& ctx, const std::vector<bench_case>& cases);
bool write_memory_csv(const std::string& path, const run_context& ctx, const std::vector<memory_result>& memory);
// A short table for the README, with the machine described.
std::string markdown_summary(const run_context& ctx, const std::vector<bench_case>& cases,
                             const std::vector<memory_result>& memory);
bool write_text(const std::string& path, const std::string& text);

}  // namespace cuekit::bench
