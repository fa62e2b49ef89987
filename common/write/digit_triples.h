#pragma once

// Tables of the thousand digit triples, for texts written three digits at a
// time: a lookup and a store per three digits, small enough to stay in the
// nearest cache.

#include <cstdint>

namespace cuekit::detail {

// The three digits of every v below 1000, in the low three bytes of a word.
struct digit_triples {
    uint32_t text[1000];
    constexpr digit_triples() : text() {
        for (uint32_t v = 0; v < 1000; ++v)
            text[v] = ('0' + v / 100) | ('0' + v / 10 % 10) << 8 | ('0' + v % 10) << 16;
    }
};
inline constexpr digit_triples decimal_triples;

// The digits of every v below 1000 without leading zeros, first digit in the
// lowest byte of a word, and their count in its top byte. One lookup and one
// store write a short number; the count says where its text ends, so neither
// the count nor the store needs a branch. Next to the zero-padded triples it
// writes the leading group of a longer number.
struct leading_digit_triples {
    uint32_t text[1000];
    constexpr leading_digit_triples() : text() {
        for (uint32_t v = 0; v < 1000; ++v) {
            uint32_t digits[3] = {v / 100, v / 10 % 10, v % 10};
            uint32_t skip = v >= 100 ? 0 : v >= 10 ? 1 : 2;
            uint32_t word = (3 - skip) << 24;
            for (uint32_t i = skip; i < 3; ++i) word |= ('0' + digits[i]) << (8 * (i - skip));
            text[v] = word;
        }
    }
};
inline constexpr leading_digit_triples leading_triples;

// The groups of three digits a number is written in, with their lengths in
// the top byte: below 1000 the group v with its zeros (after a leading
// group; the length 3 may be left in the byte after the digits); from 1000
// the group v - 1000 alone, without its zeros (as leading_triples has it);
// at 2000 no text at all. Which one a number needs is then an index worked
// out with a mask, rather than a choice between lookups: for a number below
// 10^6, 1000 when it is below 1000 and 0 otherwise, added to the index of its
// last group and of its leading group, taken as 1000 more.
struct digit_group_texts {
    uint32_t text[2001];
    constexpr digit_group_texts() : text() {
        for (uint32_t v = 0; v < 1000; ++v) {
            text[v] = decimal_triples.text[v] | 3u << 24;
            text[1000 + v] = leading_triples.text[v];
        }
    }
};
inline constexpr digit_group_texts digit_groups;

}  // namespace cuekit::detail
