#pragma once

#include <cstddef>
#include <cstdint>

#include "cuekit/output_stream.h"
#include "cuekit/script_entry.h"

namespace cuekit {

// Longest texts the formatters can produce: "-2147483648", and a double
// printed with "%f" (a sign, 309 integer digits, the point, six decimals).
inline constexpr std::size_t max_int_text = 11;
inline constexpr std::size_t max_real_text = 317;
inline constexpr std::size_t max_entry_line = 6 * max_int_text + 3 * max_real_text + 9;

// Each writes the text printf gives for the value ("%d", "%f") at p, without
// a terminating NUL, and returns the end of what it wrote.
char* format_int(char* p, int32_t value);
char* format_real(char* p, double value);

// Writes the entry line at p ("%d %d %d %d %d %lf %lf %lf %d\n") and returns its end.
char* format_entry(char* p, const script_entry& entry);

// Writes the entry line to the stream; returns the number of characters, or
// -1 when the stream has failed. Inline, so that a loop writing entry after
// entry pays for no call around the formatting.
inline int write_entry(output_stream& out, const script_entry& entry) {
    if (out.failed()) return -1;
    char* begin = out.reserve(max_entry_line);
    // Making room may have written the buffer out and failed.
    if (out.failed()) return -1;
    char* end = format_entry(begin, entry);
    out.commit(end);
    return static_cast<int>(end - begin);
}

}  // namespace cuekit
