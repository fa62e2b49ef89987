#pragma once

// The "%d" text of a time, written where the rest of its line is text already.

#include <bit>
#include <cstdint>
#include <cstring>

#include "write/digit_triples.h"
#include "write/digits.h"

namespace cuekit {

// Where a line's other fields are already text (reprise's stored lines, the
// filters' canonical lines), the time is the one number formatted per output
// line. format_time gives "%d" of the 32-bit value whose bits it is given.
// Below 10^6 it writes three digits per table lookup and store; above, it
// converts eight digits at once in one 64-bit word, with no chain of
// divisions, and stores them with one unaligned write.
namespace time_text_detail {

// The eight decimal digits of n < 100000000, leading zeros included, as ASCII
// in the byte order of a string on a little-endian machine: the first byte holds
// the most significant digit. The word holds two lanes of four digits (32 bits
// each), each split into two lanes of two digits (16 bits), each split into two
// digits (8 bits); the multiply-shifts divide every lane by 100 or by 10 at once
// and are exact for the lane values that occur (below 10000 and below 100).
inline uint64_t eight_digits(uint32_t n) {
    uint64_t fours = (n / 10000) | (static_cast<uint64_t>(n % 10000) << 32);
    uint64_t high_pairs = ((fours * 10486) >> 20) & ((uint64_t{0x7f} << 32) | 0x7f);
    uint64_t low_pairs = fours - 100 * high_pairs;
    uint64_t pairs = (low_pairs << 16) | high_pairs;
    uint64_t high_digits = ((pairs * 103) >> 10) & ((uint64_t{0xf} << 48) | (uint64_t{0xf} << 32) | (uint64_t{0xf} << 16) | 0xf);
    uint64_t low_digits = pairs - 10 * high_digits;
    return (low_digits << 8 | high_digits) + 0x3030303030303030u;
}

}  // namespace time_text_detail

// Writes the text at p and returns its end. Its stores reach at most 11 bytes
// from p (the length of "-2147483648"), but those after the returned end hold
// garbage, for the caller to overwrite with what follows the time.
inline char* format_time(char* p, uint32_t bits) {
    using namespace time_text_detail;
    uint32_t v = bits;
    if (bits >> 31) {
        *p++ = '-';
        v = 0u - bits;  // the magnitude, 2147483648 included
    }
    if constexpr (std::endian::native != std::endian::little) {
        return detail::put_number(p, v);
    } else {
        if (v < 1000000) {
            // The usual times: three digits at a time from the triple tables,
            // the leading group without its zeros.
            if (v < 1000) {
                uint32_t lead = detail::leading_triples.text[v];
                std::memcpy(p, &lead, 4);
                return p + (lead >> 24);
            }
            uint32_t high = v / 1000;
            uint32_t lead = detail::leading_triples.text[high];
            std::memcpy(p, &lead, 4);
            p += lead >> 24;
            std::memcpy(p, &detail::decimal_triples.text[v - high * 1000], 4);
            return p + 3;
        }
        if (v >= 100000000) {
            // Ten digits at most: the one or two above the last eight first.
            uint32_t top = v / 100000000;
            v -= top * 100000000;
            if (top >= 10) {
                *p++ = static_cast<char>('0' + top / 10);
                top %= 10;
            }
            *p++ = static_cast<char>('0' + top);
            uint64_t digits = eight_digits(v);
            std::memcpy(p, &digits, 8);
            return p + 8;
        }
        int count = 7 + (v >= 10000000);
        // Shifting right drops the leading zero, which sits in the low byte.
        uint64_t digits = eight_digits(v) >> (8 * (8 - count));
        std::memcpy(p, &digits, 8);
        return p + count;
    }
}

}  // namespace cuekit
