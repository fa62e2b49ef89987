#pragma once

// The six decimals of a "%f" text, with the point before them, formed in one
// 64-bit word and stored at once: two lookups in a table of the thousand
// digit triples (small enough to stay in the nearest cache) and one store,
// where digit pairs take three divisions' worth of work and four stores.

#include <bit>
#include <cstdint>
#include <cstring>

#include "write/digit_triples.h"

namespace cuekit::detail {

static_assert(std::endian::native == std::endian::little, "the words are stored lowest byte first");

// "." and the six digits of v (below 10^6), leading zeros kept, as the first
// seven bytes of a word: two lookups in a table small enough to stay in the
// nearest cache, and one store where pairs take three.
inline uint64_t point_six_digits(uint32_t v) {
    uint32_t high = v / 1000;
    uint32_t low = v - high * 1000;
    return uint64_t{'.'} | uint64_t{decimal_triples.text[high]} << 8 | uint64_t{decimal_triples.text[low]} << 32;
}

// The same eight bytes of a "%f" text, a whole part's last digit aside, as
// two tables of words already in place: the point and the first three
// decimals in bytes 1 to 4, the last three in bytes 5 to 7. Or-ing one of
// each and the digit forms the word, two lookups and no shifts, where the
// generators write their reals.
struct placed_decimal_triples {
    uint64_t high[1000], low[1000];
    constexpr placed_decimal_triples() : high(), low() {
        for (uint32_t v = 0; v < 1000; ++v) {
            high[v] = (uint64_t{'.'} | uint64_t{decimal_triples.text[v]} << 8) << 8;
            low[v] = uint64_t{decimal_triples.text[v]} << 40;
        }
    }
};
inline constexpr placed_decimal_triples placed_triples;

// Writes the last digit of a whole part (digit, 0 to 9), the point and the
// six digits of decimals at p: eight bytes, one store.
inline char* put_digit_point_six(char* p, uint32_t digit, uint32_t decimals) {
    uint64_t word = ('0' + digit) | point_six_digits(decimals) << 8;
    std::memcpy(p, &word, 8);
    return p + 8;
}

}  // namespace cuekit::detail
