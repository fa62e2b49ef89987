#pragma once

// Converting the text of a real, as the scanner has taken it apart, to the
// double that strtod gives for it, bit for bit.

#include <bit>
#include <cmath>
#include <cstdint>

namespace cuekit::detail {

// Scratch for the significant digits of a real beyond the first 19, so that a
// read allocates nothing. Past these only whether some further digit is
// nonzero matters: correct rounding never needs more than 767 significant digits.
struct real_digits {
    static constexpr std::int64_t capacity = 800;
    char extra[capacity];
};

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

// 5^q for |q| <= short_scale_limit as a 128-bit significand t in [2^127, 2^128)
// and a binary exponent e, 5^q ~= t * 2^e. For q >= 0 it is exact (5^27 < 2^64);
// for q < 0 it is 2^-e / 5^-q rounded down, short of the true value by less
// than one unit of t.
inline constexpr int short_scale_limit = 27;

struct wide_power {
    uint64_t high;
    uint64_t low;
    int exponent;
};

namespace power_table_detail {

using uint128 = unsigned __int128;

constexpr int bit_length(uint64_t x) { return 64 - std::countl_zero(x); }

constexpr wide_power power_of_five(int q) {
    uint64_t five = 1;
    for (int i = 0; i < (q < 0 ? -q : q); ++i) five *= 5;
    int length = bit_length(five);
    uint128 t;
    int exponent;
    if (q >= 0) {
        t = uint128{five} << (128 - length);
        exponent = length - 128;
    } else {
        // floor(2^b / 5^n) by long division, with b chosen so that the
        // quotient has exactly 128 bits.
        int b = 127 + length;
        uint128 quotient = 0;
        uint64_t rest = 0;
        for (int i = b; i >= 0; --i) {
            rest = rest * 2 + (i == b ? 1 : 0);
            quotient <<= 1;
            if (rest >= five) {
                rest -= five;
                quotient |= 1;
            }
        }
        t = quotient;
        exponent = -b;
    }
    return {static_cast<uint64_t>(t >> 64), static_cast<uint64_t>(t), exponent};
}

struct power_table {
    wide_power entry[2 * short_scale_limit + 1];
    constexpr power_table() : entry{} {
        for (int q = -short_scale_limit; q <= short_scale_limit; ++q) entry[q + short_scale_limit] = power_of_five(q);
    }
};

}  // namespace power_table_detail

inline constexpr power_table_detail::power_table wide_powers_of_five{};

inline constexpr uint64_t exact_powers_of_five[28] = {
    1,
    5,
    25,
    125,
    625,
    3125,
    15625,
    78125,
    390625,
    1953125,
    9765625,
    48828125,
    244140625,
    1220703125,
    6103515625,
    30517578125,
    152587890625,
    762939453125,
    3814697265625,
    19073486328125,
    95367431640625,
    476837158203125,
    2384185791015625,
    11920928955078125,
    59604644775390625,
    298023223876953125,
    1490116119384765625,
    7450580596923828125,
};

// The correctly rounded value of a nonzero mantissa times 5^scale * 2^scale
// from the full 192-bit product with the 128-bit power, or false where that
// does not decide it (docs/design.md, "The real conversion", proves it).
[[gnu::noinline]] inline bool wide_decimal_value(uint64_t mantissa, int scale, double& out) {
    using uint128 = unsigned __int128;
    const wide_power& p = wide_powers_of_five.entry[scale + short_scale_limit];
    int shift = std::countl_zero(mantissa);
    uint64_t w = mantissa << shift;
    uint128 top = uint128{w} * p.high;
    uint128 bottom = uint128{w} * p.low;
    uint128 u = top + (bottom >> 64);  // below 2^128: w * t < 2^192
    uint64_t dropped = static_cast<uint64_t>(bottom);
    // u lies in [2^126, 2^128); keep 53 bits below its top bit.
    int cut = 74 + static_cast<int>(u >> 127);
    uint64_t significand = static_cast<uint64_t>(u >> cut);
    uint128 rest = u & ((uint128{1} << cut) - 1);
    uint128 half = uint128{1} << (cut - 1);
    bool up;
    if (scale >= 0) {
        if (rest != half || dropped != 0) {
            up = rest >= half;
        } else {
            up = significand & 1;
        }
    } else if (rest + 2 <= half) {
        up = false;
    } else if (rest > half) {
        up = true;
    } else {
        // Just below a halfway point: decided only where 5^-scale divides
        // the mantissa, and then the true rest is rest + 1.
        if (mantissa % exact_powers_of_five[-scale] != 0) return false;
        rest += 1;
        up = rest > half || (rest == half && (significand & 1) != 0);
    }
    // Adding, not or-ing, the significand lets a round up to 2^53 carry into the exponent.
    int binary = cut + 64 + p.exponent + scale - shift;
    out = std::bit_cast<double>((static_cast<uint64_t>(binary + 1074) << 52) + significand + up);
    return true;
}

// 10^|scale| for Clinger's one multiply and one divide, at scale + 22: the
// factor (signed: [1] is for a negative real) and the divisor, one of them 1.
// A product or quotient by 1 or -1 is exact and rounding to nearest is
// symmetric, so (m * f) / d rounds once, correctly, to the signed value.
struct signed_tens {
    double factor[45][2];
    double divisor[45];
    constexpr signed_tens() : factor{}, divisor{} {
        for (int i = 0; i < 45; ++i) {
            double f = i >= 22 ? exact_powers_of_ten[i - 22] : 1.0;
            factor[i][0] = f;
            factor[i][1] = -f;
            divisor[i] = i < 22 ? exact_powers_of_ten[22 - i] : 1.0;
        }
    }
};
inline constexpr signed_tens clinger_tens;

// Clinger's step: up to 2^53 and 10^22 both operands are exact doubles and
// one multiply or divide rounds once, correctly, with no branch on the sign or
// on the direction of the scale; false outside those bounds.
[[gnu::always_inline]] inline bool clinger_value(uint64_t mantissa, int scale, bool negative, double& out) {
    unsigned at = static_cast<unsigned>(scale + 22);
    if (mantissa > (uint64_t{1} << 53) || at > 44) return false;
    out = static_cast<double>(mantissa) * clinger_tens.factor[at][negative] / clinger_tens.divisor[at];
    return true;
}

// The correctly rounded mantissa * 10^scale (a zero of the sign for a zero
// mantissa) beyond Clinger's bounds, for |scale| <= short_scale_limit, or
// false when this cannot be decided cheaply. The shifted mantissa times the
// top 64 bits of the power's significand already fixes the result unless the
// bits below the double's 53 lie within one unit of their upper 64 bits of a
// halfway point (docs/design.md, "The real conversion").
inline bool power_of_five_value(uint64_t mantissa, int scale, bool negative, double& out) {
    using uint128 = unsigned __int128;
    if (scale < -short_scale_limit || scale > short_scale_limit) return false;
    if (mantissa == 0) {
        out = negative ? -0.0 : 0.0;
        return true;
    }
    double v;
    const wide_power& p = wide_powers_of_five.entry[scale + short_scale_limit];
    int shift = std::countl_zero(mantissa);
    uint64_t w = mantissa << shift;
    uint64_t high = static_cast<uint64_t>((uint128{w} * p.high) >> 64);
    // high lies in [2^62, 2^64); keep 53 bits below its top bit.
    int cut = 10 + static_cast<int>(high >> 63);
    uint64_t significand = high >> cut;
    uint64_t rest = high & ((uint64_t{1} << cut) - 1);
    uint64_t half = uint64_t{1} << (cut - 1);
    if (rest - (half - 1) <= 1) [[unlikely]] {
        if (!wide_decimal_value(mantissa, scale, v)) return false;
    } else {
        // A carry out of an all-ones rest rounds up just the same.
        significand += rest >= half;
        int binary = cut + 128 + p.exponent + scale - shift;
        v = std::bit_cast<double>((static_cast<uint64_t>(binary + 1074) << 52) + significand);
    }
    out = negative ? -v : v;
    return true;
}

// The correctly rounded mantissa * 10^scale (a zero of the sign for a zero
// mantissa), by Clinger's step or else by the power of five, or false when
// neither decides it cheaply.
[[gnu::always_inline]] inline bool short_decimal_value(uint64_t mantissa, int scale, bool negative, double& out) {
    if (clinger_value(mantissa, scale, negative, out)) [[likely]]
        return true;
    return power_of_five_value(mantissa, scale, negative, out);
}

inline double decimal_value(const real_text& text, const real_digits& digits) {
    if (text.significant == 0) return text.negative ? -0.0 : 0.0;
    int64_t scale = text.exponent - text.fraction_digits;
    double v;
    if (text.significant <= 19 && scale >= -short_scale_limit && scale <= short_scale_limit &&
        short_decimal_value(text.mantissa, static_cast<int>(scale), text.negative, v)) {
        return v;
    }
    return decimal_value_slow(text, digits);
}

}  // namespace cuekit::detail
