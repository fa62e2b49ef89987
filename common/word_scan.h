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

inline constexpr uint64_t powers_of_ten[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

}  // namespace cuekit::detail
