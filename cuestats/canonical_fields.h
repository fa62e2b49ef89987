#pragma once

#include <bit>
#include <cstdint>

#include "cuekit/entry_reader.h"
#include "cuekit/script_entry.h"
#include "read/canonical_line.h"
#include "read/numbers/word_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cuekit {

// The fields after the time of a canonical line, from its text (the reader
// hands over such lines with only kind and time converted). The text is known
// to be in the written form, so no test is needed on the way: each integer is
// -?[0-9]{1,10} within range and each real -?[0-9]{1,9}\.[0-9]{6}, whose value
// is its digits as an integer (below 2^53) divided by 10^6. The reals are kept
// as those integers (micro_key in script_figures.h), so that finding the
// lowest and highest costs no division per line.
//
// The line's blanks are found all at once, so that each field is converted
// apart from the others rather than after the one before has been measured.
// The reader's lines in a run are at most 64 bytes, with readable bytes after
// them; longer lines (numbers of many digits) go a field at a time.

namespace canonical_detail {

// Signs are applied without a branch: they follow the data, not a pattern.
inline std::uint64_t digits(const char* p, unsigned n) {
    if (n <= 8) [[likely]]
        return detail::digits_value(detail::load_word(p), n);
    return detail::short_digits_value(p, n);
}

inline std::int32_t int_value(const char* p, unsigned length) {
    std::uint32_t negative = *p == '-';
    std::uint32_t v = static_cast<std::uint32_t>(digits(p + negative, length - negative));
    return static_cast<std::int32_t>((v ^ (0u - negative)) + negative);
}

// A real's key (see micro_key): twice its value in millionths, less one for -0.
inline std::int64_t real_key(const char* p, unsigned length) {
    std::uint64_t negative = *p == '-';
    std::uint64_t whole = digits(p + negative, length - 7 - static_cast<unsigned>(negative));
    std::uint64_t v = whole * 1000000 + detail::digits_value(detail::load_word(p + length - 6), 6);
    std::uint64_t signed_v = (v ^ (0 - negative)) + negative;
    return static_cast<std::int64_t>(2 * signed_v - (negative & (v == 0)));
}

inline const char* next_blank(const char* p) {
    while (*p != ' ' && *p != '\n') ++p;
    return p;
}

}  // namespace canonical_detail

#if defined(__SSE2__)
// The bit of each space among the 64 bytes at p.
inline std::uint64_t space_bits(const char* p) {
    __m128i space = _mm_set1_epi8(' ');
    auto bits = [&](int i) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, space))));
    };
    return bits(0) | bits(1) << 16 | bits(2) << 32 | bits(3) << 48;
}
#endif

// The fields of a canonical line other than kind and time, the reals as keys.
struct canonical_values {
    std::int32_t d, x, y, flag;
    std::int64_t angle, zx, zy;
};

// Fills the values of the canonical line [begin, end).
inline void canonical_line_fields(const char* begin, const char* end, canonical_values& e) {
    unsigned at[8];  // one past each of the line's eight blanks
#if defined(__SSE2__)
    if (end - begin <= 64) [[likely]] {
        std::uint64_t spaces = space_bits(begin);
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) {
            at[i] = static_cast<unsigned>(std::countr_zero(spaces)) + 1;
            spaces &= spaces - 1;
        }
    } else
#endif
    {
        const char* p = begin;
        for (int i = 0; i < 8; ++i) {
            p = canonical_detail::next_blank(p) + 1;
            at[i] = static_cast<unsigned>(p - begin);
        }
    }
    unsigned line_feed = static_cast<unsigned>(end - begin) - 1;
    e.d = canonical_detail::int_value(begin + at[1], at[2] - at[1] - 1);
    e.x = canonical_detail::int_value(begin + at[2], at[3] - at[2] - 1);
    e.y = canonical_detail::int_value(begin + at[3], at[4] - at[3] - 1);
    e.angle = canonical_detail::real_key(begin + at[4], at[5] - at[4] - 1);
    e.zx = canonical_detail::real_key(begin + at[5], at[6] - at[5] - 1);
    e.zy = canonical_detail::real_key(begin + at[6], at[7] - at[6] - 1);
    e.flag = canonical_detail::int_value(begin + at[7], line_feed - at[7]);
}

}  // namespace cuekit
