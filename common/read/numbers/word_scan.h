#pragma once

// Scanning text eight bytes at a time: finding the end of a run of digits and
// taking its value without a branch per byte.
//
// The quick scans read up to 16 bytes past the position they start from; the
// caller's buffer must keep that much readable slack after its data, and a
// byte none of them accepts ('\0') right after the data.

#include <bit>
#include <cstdint>
#include <cstring>

namespace cuekit::detail {

static_assert(std::endian::native == std::endian::little, "the word scans assume little-endian loads");

inline uint64_t load_word(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The high bit of each byte of w that is not an ASCII digit. Carries only run
// upwards from a byte that is already flagged, so the lowest flagged byte, the
// one that ends a run of digits, is always right.
inline uint64_t non_digit_bytes(uint64_t w) {
    uint64_t x = w ^ 0x3030303030303030;
    return (x | (x + 0x7676767676767676)) & 0x8080808080808080;
}

// The number of leading digits in w, 8 when all are digits.
inline unsigned leading_digits(uint64_t w) {
    uint64_t flags = non_digit_bytes(w);
    return flags == 0 ? 8 : static_cast<unsigned>(std::countr_zero(flags)) >> 3;
}

// The value of the first n digits of w (1 <= n <= 8).
inline uint32_t digits_value(uint64_t w, unsigned n) {
    w <<= 8 * (8 - n);  // the missing leading digits become zero bytes
    w = ((w & 0x0F0F0F0F0F0F0F0F) * 2561) >> 8;
    w = ((w & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    return static_cast<uint32_t>(((w & 0x0000FFFF0000FFFF) * 42949672960001) >> 32);
}

// The high bit of each byte of w that is white space (' ', '\t' to '\r'). Each
// test keeps to its byte: no sum carries out of a byte.
inline uint64_t space_bytes(uint64_t w) {
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7F, high = 0x8080808080808080;
    uint64_t t = w & low7;
    uint64_t blank = ~((t ^ 0x2020202020202020) + low7);                          // == ' '
    uint64_t control = (t + 0x7777777777777777) & ~(t + 0x7272727272727272);    // 9 to 13
    return (blank | control) & ~w & high;
}

// White space as the C locale's isspace sees it: c is a byte (0 to 255), or -1
// at the end of the input.
inline bool is_space(int c) { return c == ' ' || static_cast<unsigned>(c - '\t') < 5; }

// Moves p past any white space. None or one blank, as between the numbers of
// an entry line, costs a well-predicted branch; longer runs go a word at a time.
inline const char* skip_space(const char* p) {
    if (!is_space(static_cast<unsigned char>(*p))) return p;
    if (!is_space(static_cast<unsigned char>(p[1]))) return p + 1;
    p += 2;
    for (;;) {
        uint64_t other = ~space_bytes(load_word(p)) & 0x8080808080808080;
        if (other != 0) return p + (std::countr_zero(other) >> 3);
        p += 8;
    }
}

inline constexpr uint64_t powers_of_ten[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

}  // namespace cuekit::detail
