#pragma once

// Converting the text of a real, as the scanner has taken it apart, to the
// double that strtod gives for it, bit for bit.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "cuekit/entry_reader.h"

namespace cuekit::detail {

// A real's text reduced to what its value depends on: the significant digits
// (leading zeros dropped), how many of them follow the point, and the exponent.
struct real_text {
    bool negative = false;
    bool hex = false;
    bool sticky = false;          // a nonzero digit beyond the kept ones
    uint64_t mantissa = 0;        // the first 19 decimal (16 hexadecimal) significant digits
    int64_t significant = 0;      // significant digits seen, kept or not
    int64_t fraction_digits = 0;  // digits after the point, leading zeros included
    int64_t exponent = 0;         // the written exponent (decimal, or binary after "p")

    void add_decimal_digit(unsigned d, real_digits& digits) {
        if (significant == 0 && d == 0) return;
        if (significant < 19) {
            mantissa = mantissa * 10 + d;
        } else if (significant - 19 < real_digits::capacity) {
            digits.extra[significant - 19] = static_cast<char>('0' + d);
        } else {
            sticky |= d != 0;
        }
        ++significant;
    }

    void add_hex_digit(int d) {
        if (significant == 0 && d == 0) return;
        if (significant < 16) {
            mantissa = mantissa * 16 + static_cast<unsigned>(d);
        } else {
            sticky |= d != 0;
        }
        ++significant;
    }
};

inline double quiet_nan(bool negative) {
    return std::bit_cast<double>(negative ? uint64_t{0xfff8000000000000} : uint64_t{0x7ff8000000000000});
}
inline double infinity(bool negative) { return negative ? -HUGE_VAL : HUGE_VAL; }
// A number (not an "inf" literal) whose value came out infinite was too large.
inline bool is_overflow(double v) { return std::isinf(v); }

// Exact by strtod, on a short text rebuilt from the parts.
double decimal_value_slow(const real_text& text, const real_digits& digits);
double hex_value(const real_text& text);

inline constexpr double exact_powers_of_ten[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// 10^k for k <= 27 needs at most 64 significant bits (5^27 < 2^64).
inline constexpr long double exact_long_powers_of_ten[28] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// The correctly rounded mantissa * 10^scale, for a nonzero mantissa and
// |scale| <= 27, or false when this cannot be decided cheaply.
//
// Up to 2^53 and 10^22 both factors are exact doubles and one operation rounds
// once, correctly (Clinger). Beyond that, x86's 80-bit long double holds any
// 64-bit mantissa and 10^scale exactly, so the operation rounds once to 64
// bits; rounding that to 53 bits can differ from rounding the exact value only
// when the 64-bit result lies within one unit of a point halfway between two
// doubles, that is when its low 11 bits are 0x3ff, 0x400 or 0x401.
inline bool short_decimal_value(uint64_t mantissa, int scale, bool negative, double& out) {
    double v;
    if (mantissa <= (uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
        double m = static_cast<double>(mantissa);
        v = scale >= 0 ? m * exact_powers_of_ten[scale] : m / exact_powers_of_ten[-scale];
    } else if constexpr (std::numeric_limits<long double>::digits == 64) {
        if (scale < -27 || scale > 27) return false;
        long double m = static_cast<long double>(mantissa);
        long double x = scale >= 0 ? m * exact_long_powers_of_ten[scale] : m / exact_long_powers_of_ten[-scale];
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);  // the 64-bit significand of the x87 format
        if (((bits & 0x7FF) - 0x3FF) <= 2) return false;
        v = static_cast<double>(x);
    } else {
        return false;
    }
    out = negative ? -v : v;
    return true;
}

inline double decimal_value(const real_text& text, const real_digits& digits) {
    if (text.significant == 0) return text.negative ? -0.0 : 0.0;
    int64_t scale = text.exponent - text.fraction_digits;
    double v;
    if (text.significant <= 19 && scale >= -27 && scale <= 27 &&
        short_decimal_value(text.mantissa, static_cast<int>(scale), text.negative, v)) {
        return v;
    }
    return decimal_value_slow(text, digits);
}

}  // namespace cuekit::detail
