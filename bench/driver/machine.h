#pragma once

#include <string>

namespace cuekit::bench {

struct machine_description {
    std::string cpu;        // model name from /proc/cpuinfo
    int logical_cpus = 0;   // online, and usable by this process
    std::string kernel;
    std::string libc;
    std::string cxx_compiler;
    std::string c_compiler;
    std::string build;      // build type and its flags
};

machine_description describe_machine();

// The first line a command prints, e.g. "mawk 1.3.4 20200120"; empty when it cannot be run.
std::string first_output_line(const std::string& path, const std::string& argument, const std::string& work_dir);

}  // namespace cuekit::bench
