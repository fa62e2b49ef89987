#pragma once

// Finding where the nine numbers of an entry lie before reading any of them,
// from masks of the white space in the next 128 bytes, so that each number can
// then be taken on its own instead of each waiting for the one before.
//
// White space never continues a number, so when the library's rules, applied
// at a token's first byte, take exactly the bytes up to the blank that ends
// it, that token is one field and the next field starts at the next token.
// The caller checks that for every token; where it fails (numbers written
// together, like "5-3", or text that is not a number) it reads the entry by
// the rules byte after byte instead.

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cuekit::detail {

#if defined(__SSE2__)

// Bytes the splitter reads from where it starts.
inline constexpr std::size_t split_reach = 128;

struct token_spans {
    unsigned begin[9];
    unsigned end[9];  // the blank after each number
    unsigned next;    // the first byte after the blanks that follow the ninth; split_reach if not seen
};

__extension__ typedef unsigned __int128 bits128;

inline unsigned lowest_bit(bits128 x) {
    uint64_t low = static_cast<uint64_t>(x);
    return low != 0 ? static_cast<unsigned>(std::countr_zero(low))
                    : 64 + static_cast<unsigned>(std::countr_zero(static_cast<uint64_t>(x >> 64)));
}

inline uint64_t space_bits16x4(const char* p) {
    uint64_t bits = 0;
    __m128i blank = _mm_set1_epi8(' '), below = _mm_set1_epi8('\t' - 1), above = _mm_set1_epi8('\r' + 1);
    for (int i = 0; i < 4; ++i) {
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        __m128i space = _mm_or_si128(_mm_cmpeq_epi8(b, blank),
                                     _mm_and_si128(_mm_cmpgt_epi8(b, below), _mm_cmplt_epi8(b, above)));
        bits |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(space))) << (16 * i);
    }
    return bits;
}

// Splits the 128 bytes at p (p itself not white space) into tokens; false when
// nine tokens and the blank after the ninth do not all lie within them.
inline bool split_tokens(const char* p, token_spans& spans) {
    bits128 space = static_cast<bits128>(space_bits16x4(p + 64)) << 64 | space_bits16x4(p);
    bits128 text = ~space;
    bits128 starts = text & ~(text << 1);
    bits128 ends = space & (text << 1);
#pragma GCC unroll 9
    for (int i = 0; i < 9; ++i) {
        spans.begin[i] = lowest_bit(starts);
        spans.end[i] = lowest_bit(ends);
        starts &= starts - 1;
        ends &= ends - 1;
    }
    if (spans.end[8] >= split_reach) return false;
    spans.next = starts != 0 ? lowest_bit(starts) : static_cast<unsigned>(split_reach);
    return true;
}

#endif

}  // namespace cuekit::detail
