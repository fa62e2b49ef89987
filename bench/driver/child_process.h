#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cuekit::bench {

// Where a child's standard input comes from.
struct input_source {
    std::string path;            // a file; empty means /dev/null
    std::uint64_t copies = 0;    // above 0: the file is fed through a pipe this many times over,
                                 // so a large input needs neither disk nor memory
};

// One run of a command. Its standard output is read back through a pipe, or, with
// stdout_path, goes straight into a regular file, as when a user redirects it.
struct child_run {
    std::vector<std::string> argv;  // argv[0] is the path of the executable
    input_source input;
    std::string capture_path;       // pipe only: when set, standard output is also stored in this file
    std::string stdout_path;        // when set, standard output is this file, truncated first; out_bytes
                                    // is then its size afterwards, and out_lines is not counted
    std::string stderr_path;        // the child's standard error goes here
    bool fixed_layout = false;      // no address-space randomisation, for steady memory peaks
};

struct run_outcome {
    bool started = false;     // false when the child could not be started; see error
    std::string error;
    double seconds = 0;       // wall clock from the fork of the command to its end (see launch.c)
    double user_seconds = 0;
    double system_seconds = 0;
    long peak_rss_kb = 0;     // ru_maxrss of the child
    int status = -1;          // exit status, when it exited
    int signal = 0;           // the signal that ended it, 0 when it exited
    std::uint64_t out_bytes = 0;
    std::uint64_t out_lines = 0;
};

run_outcome run_child(const child_run& run);

// True when the child started and exited with status 0.
bool succeeded(const run_outcome& outcome);

// A short account of how a run ended, for notes ("exit status 1: <first line of stderr>").
std::string describe_failure(const run_outcome& outcome, const std::string& stderr_path);

// The absolute path of a command found in PATH, or empty.
std::string find_in_path(const std::string& name);

bool is_executable(const std::string& path);

}  // namespace cuekit::bench
