#pragma once

#include <string>
#include <vector>

namespace cuekit::testing {

// How a program under test is run.
struct run_options {
    std::string stdin_text;         // fed through a pipe, unless stdin_path is set
    std::string stdin_path;         // opened read-only as standard input instead (a file, a directory)
    std::string stdout_path;        // opened write-only as standard output instead of a pipe (/dev/full)
    bool ignore_sigpipe = false;    // the child starts with SIGPIPE ignored
    std::size_t stdout_limit = 0;   // close our end of stdout after this many bytes (0: read all)
    int timeout_seconds = 60;       // the child is killed after this long
    std::size_t address_space_limit = 0;  // RLIMIT_AS of the child in bytes (0: none)
};

struct run_result {
    std::string out;
    std::string err;
    int status = -1;      // exit status, when the program exited
    int signal = 0;       // the signal that ended it, 0 when it exited
    bool timed_out = false;
};

// The path of a program built by this project, by name.
std::string program_path(const std::string& name);
// The path of a plain C-library version of a program (bench/baseline), by program name.
std::string baseline_path(const std::string& name);

// Runs path with the arguments (not counting argv[0]) and collects what it wrote.
run_result run_program(const std::string& path, const std::vector<std::string>& args, const run_options& options = {});

// A plain description of a result for failure messages.
std::string describe(const run_result& result);

}  // namespace cuekit::testing
