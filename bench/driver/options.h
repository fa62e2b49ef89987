#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace cuekit::bench {

struct options {
    int repeats = 5;
    std::uint64_t filter_entries = 1000000;
    std::uint64_t repeater_entries = 1000;
    std::uint64_t repeater_copies = 1000;
    std::uint64_t orbit_len = 300000;
    std::uint64_t drift_len = 1000000;
    int amount = 1000;
    std::uint64_t memory_small_mb = 4;
    std::uint64_t memory_large_mb = 1024;
    std::uint64_t memory_repeater_entries = 1000000;
    long memory_tolerance_kb = 256;
    int memory_runs = 5;
    bool memory = true;
    std::vector<std::string> sinks = {"pipe", "file"};  // where stdout goes in the timed cases, each measured apart
    bool strict = false;  // exit 1 unless every program was measured and met every target
    std::set<std::string> only;               // empty: every program
    std::map<std::string, std::string> ours;  // program name -> binary standing in for it
    std::string bin_dir = CUEKIT_BENCH_BIN_DIR;
    std::string baseline_dir = CUEKIT_BENCH_BASELINE_DIR;
    std::string out_dir = CUEKIT_BENCH_OUT_DIR;
    std::string label;
};

// Parses the command line; prints help or an error and exits where that is the answer.
options parse_options(int argc, char** argv);

}  // namespace cuekit::bench
