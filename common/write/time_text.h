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
// line. format_time gives "%d" of the 32-bit value whose bits it is given,
// three digits per table lookup and store: the leading group without its
// zeros, then every further group of three with them. The divisions by 1000
// and 10^6 compile to multiplications.
namespace time_text_detail {

// The leading group of a number (below 1000) without its zeros, then a
// further group (below 1000) with them: each a lookup and a store of four
// bytes, the last byte of which lies past the digits.
inline char* put_lead(char* p, uint32_t group) {
    uint32_t lead = detail::leading_triples.text[group];
    std::memcpy(p, &lead, 4);
    return p + (lead >> 24);
}
inline char* put_group(char* p, uint32_t group) {
    std::memcpy(p, &detail::decimal_triples.text[group], 4);
    return p + 3;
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
        if (v < 1000) return put_lead(p, v);
        if (v < 1000000) {
            uint32_t high = v / 1000;
            return put_group(put_lead(p, high), v - high * 1000);
        }
        uint32_t millions = v / 1000000;
        uint32_t rest = v - millions * 1000000;
        uint32_t thousands = rest / 1000;
        uint32_t units = rest - thousands * 1000;
        if (v < 1000000000) return put_group(put_group(put_lead(p, millions), thousands), units);
        // Ten digits: the first alone, and the last group's three bytes
        // alone, so that the stores end with the text.
        uint32_t first = millions / 1000;
        p = put_group(put_group(put_lead(p, first), millions - first * 1000), thousands);
        std::memcpy(p, &detail::decimal_triples.text[units], 3);
        return p + 3;
    }
}

}  // namespace cuekit
