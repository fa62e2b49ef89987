#pragma once

#include <string>
#include <vector>

#include "bench_case.h"
#include "options.h"

namespace cuekit::bench {

// The commands the cases compare against; empty where not installed.
struct tool_paths {
    std::string mawk;
    std::string gawk;
    std::string cat;
    std::string copy;  // cuekit-bench-copy: the same bytes through user space
};

// The binaries of one program.
struct program_binaries {
    std::string ours;
    std::string baseline;
};

// Where a program's binaries are; a note in `why_not` when one is missing.
bool locate_program(const std::string& program, const options& o, program_binaries& found, std::string& why_not);

// Cases of the filters: canonical and messy text, whose files must exist with the given sizes.
void add_filter_cases(std::vector<bench_case>& cases, const std::string& program, const program_binaries& bin,
                      const options& o, const tool_paths& tools, const std::string& canonical_path,
                      std::uint64_t canonical_bytes, const std::string& messy_path, std::uint64_t messy_bytes,
                      std::uint64_t entries);

void add_repeater_case(std::vector<bench_case>& cases, const program_binaries& bin, const options& o,
                       const tool_paths& tools, const std::string& script_path, std::uint64_t script_bytes);

void add_generator_case(std::vector<bench_case>& cases, const std::string& program, const program_binaries& bin,
                        const tool_paths& tools, const std::vector<std::string>& args);

// The arguments of the generators' runs for a given length.
std::vector<std::string> orbitgen_arguments(std::uint64_t len);
std::vector<std::string> driftgen_arguments(std::uint64_t len);

}  // namespace cuekit::bench
