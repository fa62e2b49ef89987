#pragma once

// Running a program under test as a process: its arguments, what it reads
// on standard input, what it writes on standard output and standard error,
// and how it ended. One runner for small runs, whose output is collected
// whole, and for streams far larger than memory, fed from a source and
// passed to a sink as both flow.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cuekit::testing {

// Produces the next piece of a program's input into buffer (at most capacity
// bytes) and returns its size; 0 ends the input.
using input_source = std::function<std::size_t(char* buffer, std::size_t capacity)>;
// Receives each piece of the program's output as it arrives.
using output_sink = std::function<void(const char* data, std::size_t size)>;

// How a program under test is run.
struct run_options {
    std::string stdin_text;         // fed through a pipe, unless stdin_path is set or stdin is closed
    std::string stdin_path;         // opened read-only as standard input instead (a file, a directory)
    std::string stdout_path;        // opened write-only as standard output instead of a pipe (/dev/full)
    bool close_stdin = false;       // the child starts with no standard input at all
    bool close_stdout = false;      // nor standard output
    bool ignore_sigpipe = false;    // the child starts with SIGPIPE ignored
    std::size_t stdout_limit = 0;   // close our end of stdout once this many bytes came (0: read all)
    int timeout_seconds = 60;       // the child is killed after this long
    std::size_t address_space_limit = 0;  // RLIMIT_AS of the child in bytes (0: none)
    std::uint64_t sample_every = 0;  // bytes of input between samples of the peak memory (0: none)
};

struct run_result {
    std::string out;      // standard output, when it was collected
    std::string err;
    int status = -1;      // exit status, when the program exited
    int signal = 0;       // the signal that ended it, 0 when it exited
    bool timed_out = false;
    std::uint64_t fed = 0;            // bytes of input the program accepted
    bool input_refused = false;       // it closed its input before the input ended
    // The program's peak resident memory so far (VmHWM, kB), sampled while input was fed.
    std::vector<long> peak_kb;
};

// The path of a program built by this project, by name.
std::string program_path(const std::string& name);
// The path of a plain C-library version of a program (bench/baseline), by program name.
std::string baseline_path(const std::string& name);

// Runs path with the arguments (not counting argv[0]), feeds it stdin_text
// (or the file named) and collects what it wrote.
run_result run_program(const std::string& path, const std::vector<std::string>& args, const run_options& options = {});

// Runs path with the arguments, feeding it from source and passing its output
// to sink (unless stdout_path sends it elsewhere); out stays empty.
run_result stream_program(const std::string& path, const std::vector<std::string>& args, const input_source& source,
                          const output_sink& sink, const run_options& options = {});

// Throws std::runtime_error with what and errno's text unless ok: for the
// system calls that set up a run, whose failure is the test's, not the program's.
void check(bool ok, const char* what);
// Seconds on the monotonic clock, for deadlines.
double now_seconds();

// A plain description of a result for failure messages.
std::string describe(const run_result& result);

// An input that is text repeated the given number of times.
input_source repeated_input(std::string text, std::uint64_t times);

// Compares output, as it arrives, with expected text repeated without end.
struct repeated_output_check {
    std::string expected;
    std::uint64_t seen = 0;
    std::uint64_t first_difference = UINT64_MAX;  // offset of the first byte that differs

    void take(const char* data, std::size_t size);
    output_sink sink() {
        return [this](const char* data, std::size_t size) { take(data, size); };
    }
};

}  // namespace cuekit::testing
