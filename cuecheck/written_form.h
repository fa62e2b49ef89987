#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cuekit/entry_writer.h"
#include "read/numbers/word_scan.h"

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

// The same for a token that the reader's conversion took whole, for the
// entries of the split: a sign and digits for an integer, fscanf's whole
// grammar of reals for a real. That leaves a few tests of bytes, made without
// a branch: in messy text their outcomes follow no pattern, and as branches
// they were mispredicted three times an entry. The real's go a word at a
// time, reading up to 8 bytes past the token, which the window's slack allows.

// An integer token is [+-]?[0-9]+: written unless it has a plus, a leading
// zero or is "-0".
inline bool is_written_int_token(const char* text, std::size_t length) {
    std::size_t i = text[0] == '-';
    return (text[0] != '+') & ((text[i] != '0') | (length == 1));
}

// A real token with a point, six digits after it and one to eight before it
// (after a minus) has "%f"'s shape, no exponent, and converts back to itself;
// longer whole parts are left to is_written_real.
inline bool is_written_real_token(const char* text, std::size_t length, double value) {
    std::size_t i = text[0] == '-';
    // All-ones when the token is long enough for a digit, the point and six
    // decimals; a shorter one is tested at its start instead, so that no load
    // starts before it.
    std::uint64_t long_enough = -static_cast<std::uint64_t>(length >= i + 8);
    // The point, the six decimals and the byte after them.
    std::uint64_t tail = detail::load_word(text + ((length - 7) & long_enough));
    std::uint64_t decimals = ((tail & 0xFF) ^ '.') | (detail::non_digit_bytes(tail) & 0x0080808080808000);
    std::uint64_t shape = long_enough & -static_cast<std::uint64_t>(decimals == 0);
    std::uint64_t whole = ((length - 7 - i) & long_enough) | (1 & ~long_enough);
    if ((shape & -static_cast<std::uint64_t>(whole > 8)) != 0) [[unlikely]]
        return is_written_real(text, length, value);
    std::uint64_t whole_flags = 0x8080808080808080 >> (8 * (8 - (whole < 8 ? whole : 8)));
    std::uint64_t digits = detail::non_digit_bytes(detail::load_word(text + i)) & whole_flags;
    return (shape & -static_cast<std::uint64_t>(digits == 0) &
            -static_cast<std::uint64_t>((text[i] != '0') | (whole == 1))) != 0;
}

}  // namespace cuekit::cuecheck
