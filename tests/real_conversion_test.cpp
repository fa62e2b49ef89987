// The conversion of a short decimal (a 64-bit mantissa and a power of ten)
// against strtod on the same number written out as "<mantissa>e<scale>".

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "read/numbers/real_conversion.h"

namespace {

using cuekit::detail::short_decimal_value;
using cuekit::detail::short_scale_limit;

struct tally {
    long checked = 0;
    long undecided = 0;
    long wrong = 0;
};

// A "false" is allowed (the caller then takes the exact path); a wrong double never is.
void check(uint64_t mantissa, int scale, bool negative, tally& t) {
    ++t.checked;
    double got = 0;
    if (!short_decimal_value(mantissa, scale, negative, got)) {
        ++t.undecided;
        return;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%s%" PRIu64 "e%d", negative ? "-" : "", mantissa, scale);
    double want = std::strtod(text, nullptr);
    if (std::bit_cast<uint64_t>(got) != std::bit_cast<uint64_t>(want)) {
        if (++t.wrong <= 20) {
            ADD_FAILURE() << text << ": got " << std::hexfloat << got << " (" << std::bit_cast<uint64_t>(got)
                          << "), strtod gives " << want << " (" << std::bit_cast<uint64_t>(want) << ")";
        }
    }
}

void expect_clean(const tally& t, const char* what) {
    EXPECT_EQ(t.wrong, 0) << what;
    std::printf("%s: %ld checked, %ld undecided (%.2g)\n", what, t.checked, t.undecided,
                t.checked ? static_cast<double>(t.undecided) / static_cast<double>(t.checked) : 0.0);
}

uint64_t power_of_ten(int n) {
    uint64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

TEST(ShortDecimal, RandomMantissasOfEveryLengthAtEveryScale) {
    std::mt19937_64 random(20261218);
    tally t;
    for (int round = 0; round < 100000; ++round) {
        for (int digits = 1; digits <= 19; ++digits) {
            uint64_t low = digits == 1 ? 1 : power_of_ten(digits - 1);
            uint64_t high = power_of_ten(digits) - 1;
            uint64_t mantissa = low + random() % (high - low + 1);
            int scale = static_cast<int>(random() % (2 * short_scale_limit + 1)) - short_scale_limit;
            check(mantissa, scale, (random() & 1) != 0, t);
        }
    }
    expect_clean(t, "random");
}

TEST(ShortDecimal, CraftedMantissas) {
    std::vector<uint64_t> mantissas = {1, 2, 3, 5, 7, 9, 10, 99, 125, 625,
                                       (uint64_t{1} << 53) - 1, uint64_t{1} << 53, (uint64_t{1} << 53) + 1,
                                       (uint64_t{1} << 53) + 2, (uint64_t{1} << 54) + 1, (uint64_t{1} << 63),
                                       (uint64_t{1} << 63) - 1, (uint64_t{1} << 63) + 1, 9999999999999999999u,
                                       UINT64_MAX, UINT64_MAX - 1, 5 * ((uint64_t{1} << 53) + 1),
                                       25 * ((uint64_t{1} << 53) + 1), 4503599627370497, 9007199254740993};
    for (int n = 0; n <= 19; ++n) mantissas.push_back(power_of_ten(n));
    for (int n = 1; n <= 19; ++n) mantissas.push_back(power_of_ten(n) - 1);
    for (int n = 0; n <= 27; ++n) {
        uint64_t five = 1;
        for (int i = 0; i < n; ++i) five *= 5;
        mantissas.push_back(five);
        mantissas.push_back(five * 3);
    }
    tally t;
    for (uint64_t m : mantissas) {
        for (int scale = -short_scale_limit; scale <= short_scale_limit; ++scale) {
            check(m, scale, false, t);
            check(m, scale, true, t);
        }
    }
    expect_clean(t, "crafted");
}

// Points halfway between neighbouring doubles, and the decimals next to them.
// Where the midpoint has few enough digits it is written exactly; otherwise
// its 19-digit roundings and their neighbours straddle it.
TEST(ShortDecimal, NearHalfwayPoints) {
    std::mt19937_64 random(7);
    tally t;
    auto around = [&](uint64_t m, int scale) {
        for (int64_t d = -2; d <= 2; ++d) {
            uint64_t n = m + static_cast<uint64_t>(d);
            if (n != 0 && n <= 9999999999999999999u) check(n, scale, false, t);
        }
    };
    // Exact midpoints: an odd 54-bit s times 2^-k is s * 5^k / 10^k.
    for (int round = 0; round < 200000; ++round) {
        uint64_t s = ((uint64_t{1} << 53) | (random() & ((uint64_t{1} << 53) - 1))) | 1;
        int k = static_cast<int>(random() % 5);
        uint64_t five = 1;
        for (int i = 0; i < k; ++i) five *= 5;
        if (s > 9999999999999999999u / five) continue;
        uint64_t m = s * five;
        around(m, -k);
        // The same value with trailing zeros traded for scale.
        if (m % 10 == 0) around(m / 10, 1 - k);
        if (m <= 999999999999999999u) around(m * 10, -k - 1);
    }
    // Midpoints anywhere in the range, rounded to 19 digits.
    if constexpr (LDBL_MANT_DIG >= 64) {
        for (int round = 0; round < 200000; ++round) {
            int e = static_cast<int>(random() % 230) - 90;
            double x = std::ldexp(1.0 + static_cast<double>(random() >> 11) * 0x1p-53, e);
            long double mid = (static_cast<long double>(x) + std::nextafter(x, HUGE_VAL)) / 2;
            char text[64];
            std::snprintf(text, sizeof text, "%.18Le", mid);
            // d.ddddddddddddddddddesNN
            uint64_t m = 0;
            for (const char* c = text; *c != 'e'; ++c) {
                if (*c != '.') m = m * 10 + static_cast<uint64_t>(*c - '0');
            }
            int scale = std::atoi(std::strchr(text, 'e') + 1) - 18;
            if (scale >= -short_scale_limit && scale <= short_scale_limit) around(m, scale);
        }
    }
    expect_clean(t, "near halfway");
}

}  // namespace
