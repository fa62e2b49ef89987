// The generators' shared pieces, each against the C library: the copy of
// rand() and the jittered real fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "cuekit/jittered_field.h"
#include "cuekit/rand_draws.h"

namespace {

using cuekit::jittered_field;
using cuekit::rand_draws;

std::string printf_text(double value) {
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

std::string field_text(const jittered_field& field, int draw) {
    double near;
    field.near_values(&draw, &near, 1);
    char text[400];
    return std::string(text, field.write(text, draw, near));
}

double plain_jitter(int draw) { return std::cos(draw / 2147483647.0 * 3.141592653589793); }

std::vector<int> draws_to_try() {
    std::vector<int> draws = {0, 1, 2, 3, 1000, 123456789, 1073741822, 1073741823, 1073741824, 1073741825,
                              2147483645, 2147483646, 2147483647};
    // Around a quarter turn the jitter crosses zero, and so does the angle.
    for (int d = -2000; d <= 2000; ++d) draws.push_back(1073741823 + d * 37);
    std::mt19937 random(77);
    for (int i = 0; i < 30000; ++i) draws.push_back(static_cast<int>(random() & 0x7fffffff));
    return draws;
}

TEST(JitteredField, TextIsWhatPrintfGivesForThePlainValue) {
    const std::vector<int> draws = draws_to_try();
    const double centres[] = {0.3,   0.0,   -0.0,        0.04,        -0.04,      0.5e-6, -0.02, 1.5,
                              -2.25, 1e-9,  123.456789,  999.9999995, -1000.0,    1000.000001,
                              1e20,  -1e300, INFINITY,   NAN};
    for (double centre : centres) {
        jittered_field field(0.04, centre);
        for (int draw : draws) {
            std::string expected = printf_text(centre + 0.04 * plain_jitter(draw));
            ASSERT_EQ(field_text(field, draw), expected) << "centre " << printf_text(centre) << " draw " << draw;
        }
    }
    jittered_field angle(0.02);
    for (int draw : draws) ASSERT_EQ(field_text(angle, draw), printf_text(0.02 * plain_jitter(draw))) << "draw " << draw;
}

// Values placed on the midpoint between two six-decimal texts, or at zero, where
// only the exact value decides the digits or the sign.
TEST(JitteredField, ValuesAtMidpointsAndZero) {
    std::mt19937 random(78);
    for (int i = 0; i < 3000; ++i) {
        int draw = static_cast<int>(random() & 0x7fffffff);
        double shift = 0.04 * plain_jitter(draw);
        double target = static_cast<double>(static_cast<int>(random() % 2000000) - 1000000) * 1e-6 + 0.5e-6;
        for (double centre : {target - shift, std::nextafter(target - shift, 1.0), std::nextafter(target - shift, -1.0),
                              -shift, std::nextafter(-shift, 1.0), std::nextafter(-shift, -1.0)}) {
            jittered_field field(0.04, centre);
            ASSERT_EQ(field_text(field, draw), printf_text(centre + 0.04 * plain_jitter(draw)))
                << "centre " << centre << " draw " << draw;
        }
    }
}

TEST(RandDraws, SameValuesAsRandFromItsUnseededStart) {
    const int count = 300000;
    std::srand(1);  // the same sequence as a rand() that was never seeded
    std::vector<int> expected(count);
    for (int& value : expected) value = std::rand();
    std::srand(1);
    rand_draws draws;
    for (int i = 0; i < count; ++i) ASSERT_EQ(draws.next(), expected[i]) << "draw " << i;
#ifdef __GLIBC__
    // This C library's rand() is the generator that the copy follows.
    EXPECT_TRUE(draws.copy_in_use());
#endif
}

TEST(RandDraws, KeepsToRandWhereItsSequenceDiffers) {
    for (unsigned seed : {2u, 12345u}) {
        std::srand(seed);
        std::vector<int> expected(1000);
        for (int& value : expected) value = std::rand();
        std::srand(seed);
        rand_draws draws;
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(draws.next(), expected[i]) << "seed " << seed << " draw " << i;
        EXPECT_FALSE(draws.copy_in_use());
    }
    // Agreeing at first, then not: the first value of the sequence is skipped.
    std::srand(1);
    std::vector<int> expected(1001);
    for (int& value : expected) value = std::rand();
    std::srand(1);
    std::rand();
    rand_draws draws;
    for (int i = 1; i <= 1000; ++i) ASSERT_EQ(draws.next(), expected[i]) << "draw " << i;
    EXPECT_FALSE(draws.copy_in_use());
}

}  // namespace
