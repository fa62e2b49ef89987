#pragma once

// Decimal digits, the one place they are counted and written: the writer's
// fields, the generators' near texts and coordinates, the times. Digits go
// out two at a time from a table of the hundred pairs "00".."99", which halves
// the divisions a plain digit loop needs.

#include <bit>
#include <cstdint>
#include <cstring>

#include "write/digit_triples.h"

namespace cuekit::detail {

inline constexpr char digit_pairs[201] =
    "00010203040506070809"
    "10111213141516171819"
    "20212223242526272829"
    "30313233343536373839"
    "40414243444546474849"
    "50515253545556575859"
    "60616263646566676869"
    "70717273747576777879"
    "80818283848586878889"
    "90919293949596979899";

// "%d " of every v from -99 to 99, the text in the low bytes of a word and its
// length in the top byte: most integer fields of a script are among these, and
// then one lookup and one store write the field and the blank after it.
struct small_field_texts {
    uint64_t text[199];
    constexpr small_field_texts() : text() {
        for (int v = -99; v <= 99; ++v) {
            char t[4] = {};
            int n = 0, magnitude = v < 0 ? -v : v;
            if (v < 0) t[n++] = '-';
            if (magnitude >= 10) t[n++] = static_cast<char>('0' + magnitude / 10);
            t[n++] = static_cast<char>('0' + magnitude % 10);
            t[n++] = ' ';
            uint64_t word = static_cast<uint64_t>(n) << 56;
            for (int i = 0; i < n; ++i) word |= static_cast<uint64_t>(static_cast<unsigned char>(t[i])) << (8 * i);
            text[v + 99] = word;
        }
    }
};
inline constexpr small_field_texts small_fields;

// Writes "%d " of a v from -99 to 99 at p and returns its end: one lookup
// and one store of eight bytes, of which those past the end hold garbage
// for what follows to overwrite. The first takes the index v + 99, as the
// unsigned sum that tells whether v is in the table: it needs no widening of
// a sign before the lookup.
inline char* put_small_field_at(char* p, uint32_t index) {
    uint64_t text = small_fields.text[index];
    std::memcpy(p, &text, 8);
    return p + (text >> 56);
}
inline char* put_small_field(char* p, int32_t v) { return put_small_field_at(p, static_cast<uint32_t>(v + 99)); }

// Writes the two digits of v (below 100) at p.
inline void put_pair(char* p, uint32_t v) { std::memcpy(p, digit_pairs + 2 * v, 2); }

// Number of decimal digits of v, 1 for 0. The bit length gives the count to
// within one (1233 / 4096 is just above log10(2)); one table lookup settles it.
inline int count_digits(uint64_t v) {
    static constexpr uint64_t powers_of_10[20] = {
        1ULL,
        10ULL,
        100ULL,
        1000ULL,
        10000ULL,
        100000ULL,
        1000000ULL,
        10000000ULL,
        100000000ULL,
        1000000000ULL,
        10000000000ULL,
        100000000000ULL,
        1000000000000ULL,
        10000000000000ULL,
        100000000000000ULL,
        1000000000000000ULL,
        10000000000000000ULL,
        100000000000000000ULL,
        1000000000000000000ULL,
        10000000000000000000ULL,
    };
    // Or-ing in 1 keeps 0 at one digit and moves no value across a power of ten,
    // since every power above 1 is even.
    uint64_t w = v | 1;
    int t = (std::bit_width(w) * 1233) >> 12;
    return t - (w < powers_of_10[t]) + 1;
}

// Writes the n digits of v (n == count_digits(v)) at p, from the last pair back.
inline void put_digits(char* p, uint64_t v, int n) {
    char* q = p + n;
    while (v >= 100) {
        q -= 2;
        put_pair(q, static_cast<uint32_t>(v % 100));
        v /= 100;
    }
    if (v >= 10) {
        put_pair(q - 2, static_cast<uint32_t>(v));
    } else {
        q[-1] = static_cast<char>('0' + v);
    }
}

// Writes the digits of v at p and returns their end.
inline char* put_number(char* p, uint64_t v) {
    int n = count_digits(v);
    put_digits(p, v, n);
    return p + n;
}

// Writes v (below 10^9) as exactly nine digits, leading zeros kept: three
// groups from the triple table, a store of four bytes each, so that the last
// reaches one byte past the digits, for what follows to overwrite.
inline void put_nine_digits(char* p, uint32_t v) {
    uint32_t high = v / 1000000;
    uint32_t rest = v - high * 1000000;
    uint32_t middle = rest / 1000;
    std::memcpy(p, &decimal_triples.text[high], 4);
    std::memcpy(p + 3, &decimal_triples.text[middle], 4);
    std::memcpy(p + 6, &decimal_triples.text[rest - middle * 1000], 4);
}

}  // namespace cuekit::detail
