#pragma once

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

struct stream_options {
    std::string stdout_path;          // standard output goes to this file instead of the sink (/dev/full)
    std::uint64_t sample_every = 0;   // bytes of input between samples of the peak memory (0: none)
    int timeout_seconds = 300;
};

struct stream_result {
    int status = -1;
    int signal = 0;
    bool timed_out = false;
    std::string err;
    std::uint64_t fed = 0;            // bytes of input the program accepted
    bool input_refused = false;       // it closed its input before the source ended
    // The program's peak resident memory so far (VmHWM, kB), sampled while input was fed.
    std::vector<long> peak_kb;
};

// Runs path with the arguments, feeding it from source and passing its output
// to sink as both flow, so that streams far larger than memory can go through.
stream_result stream_program(const std::string& path, const std::vector<std::string>& args, const input_source& source,
                             const output_sink& sink, const stream_options& options = {});

}  // namespace cuekit::testing

namespace cuekit::testing {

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
