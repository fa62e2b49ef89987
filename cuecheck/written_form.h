#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cuekit/entry_writer.h"

namespace cuekit::cuecheck {

// Whether a number's text, as read, is the very text the programs write for
// the value it reads as: a script in that form passes through every program
// unchanged. Both take the whole token (text, length) and its value.

// -?(0|[1-9][0-9]*), not "-0": the value is known to be in range.
inline bool is_written_int(const char* text, std::size_t length) {
    std::size_t i = text[0] == '-';
    if (length == i) return false;
    if (text[i] == '0') return length == i + 1 && i == 0;
    for (; i < length; ++i) {
        if (static_cast<unsigned>(text[i] - '0') > 9) return false;
    }
    return true;
}

// printf's "%f" of the value: digits, a point and six decimals, never nan or
// inf, which the programs write only when given them. Up to nine digits before
// the point (at most 15 significant digits in all) the text converts to the
// double that prints back as itself, so only longer ones are printed anew to
// compare.
inline bool is_written_real(const char* text, std::size_t length, double value) {
    if (!std::isfinite(value) || length > max_real_text) return false;
    std::size_t i = text[0] == '-';
    std::size_t digits = 0;
    while (i + digits < length && static_cast<unsigned>(text[i + digits] - '0') <= 9) ++digits;
    if (digits == 0 || length != i + digits + 7 || text[i + digits] != '.') return false;
    for (std::size_t k = i + digits + 1; k < length; ++k) {
        if (static_cast<unsigned>(text[k] - '0') > 9) return false;
    }
    if (text[i] == '0' && digits > 1) return false;
    if (digits <= 9) return true;
    char printed[max_real_text];
    char* end = format_real(printed, value);
    return static_cast<std::size_t>(end - printed) == length && std::memcmp(printed, text, length) == 0;
}

}  // namespace cuekit::cuecheck
