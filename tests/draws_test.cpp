// The generators' shared pieces, each against the C library: the copy of
// rand(), the near jitter and the jittered real fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gen/jitter.h"
#include "gen/jittered_field.h"
#include "gen/rand_draws.h"

namespace {

using cuekit::jittered_field;
using cuekit::rand_draws;

const cuekit::near_width all_widths[] = {cuekit::near_width::baseline, cuekit::near_width::avx2,
                                         cuekit::near_width::avx512};

std::string printf_text(double value) {
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// %a shows a double to the last bit, for the failure messages.
std::string bits_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

double plain_jitter(int draw) { return std::cos(draw / 2147483647.0 * 3.141592653589793); }

// The text a field writes for one draw, by the way the generators use it.
std::string field_text(const jittered_field& field, int draw) {
    cuekit::near_text near;
    field.near_texts(&draw, &near, 1);
    char text[400];
    return std::string(text, field.write(text, draw, near));
}

std::string field_text(const jittered_field& field, int draw, double offset) {
    cuekit::near_text near;
    field.near_texts(&draw, &offset, &near, 1);
    char text[400];
    return std::string(text, field.write(text, draw, near, offset));
}

// What the fast path writes for a near value, or "" where it is not certain.
std::string certain_text(const jittered_field& field, double near) {
    cuekit::near_text settled = field.settle(near);
    if (!settled.certain()) return "";
    char text[400];
    return std::string(text, jittered_field::write_near(text, settled));
}

std::vector<int> draws_to_try() {
    std::vector<int> draws = {0, 1, 2, 3, 88, 1000, 123456789, 1073741822, 1073741823, 1073741824, 1073741825,
                              2147483645, 2147483646, 2147483647};
    // Around a quarter turn the jitter crosses zero, and so does the angle.
    for (int d = -2000; d <= 2000; ++d) draws.push_back(1073741823 + d * 37);
    std::mt19937 random(77);
    for (int i = 0; i < 30000; ++i) draws.push_back(static_cast<int>(random() & 0x7fffffff));
    return draws;
}

// ---------------------------------------------------------------------------
// The near jitter

// Every draw in the sweep (CUEKIT_DRAWS_SWEEP set), every 997th otherwise;
// the fields' slack relies on this bound.
TEST(NearJitter, WithinItsBoundOfTheJitter) {
    const int64_t stride = std::getenv("CUEKIT_DRAWS_SWEEP") ? 1 : 997;
    const int threads = 4;
    std::vector<double> worst(threads, 0.0);
    std::vector<int> worst_draw(threads, 0);
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w) {
        workers.emplace_back([&, w] {
            for (int64_t d = w * stride; d <= 2147483647; d += threads * stride) {
                double error = std::fabs(cuekit::near_jitter(static_cast<int>(d)) - plain_jitter(static_cast<int>(d)));
                if (!(error <= worst[w])) {
                    worst[w] = error;
                    worst_draw[w] = static_cast<int>(d);
                }
            }
        });
    }
    for (std::thread& t : workers) t.join();
    for (int w = 0; w < threads; ++w) {
        // Half the bound: the bound keeps a spare factor.
        EXPECT_LE(worst[w], cuekit::near_jitter_error / 2)
            << "draw " << worst_draw[w] << ": near " << bits_text(cuekit::near_jitter(worst_draw[w])) << ", jitter "
            << bits_text(plain_jitter(worst_draw[w]));
    }
    for (int d : draws_to_try())
        ASSERT_LE(std::fabs(cuekit::near_jitter(d) - plain_jitter(d)), cuekit::near_jitter_error / 2) << "draw " << d;
}

// ---------------------------------------------------------------------------
// Jittered fields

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

// An offset given with each line, as the orbit's angle has it (0.02 * jitter - theta),
// over offsets from tiny to beyond where the fast path gives up.
TEST(JitteredField, PerLineOffsetsGiveThePlainText) {
    jittered_field angle(0.02);
    std::mt19937_64 random(79);
    std::uniform_real_distribution<double> exponent(-30.0, 33.0);
    for (int i = 0; i < 200000; ++i) {
        int draw = static_cast<int>(random() & 0x7fffffff);
        double theta = std::exp2(exponent(random)) * (random() & 1 ? 1 : -1);
        std::string expected = printf_text(0.02 * plain_jitter(draw) - theta);
        ASSERT_EQ(field_text(angle, draw, -theta), expected) << "theta " << bits_text(theta) << " draw " << draw;
    }
}

// Wherever the fast path writes, it writes the exact value's text; and it
// writes nearly everywhere for the fields the generators have, so the
// comparisons above do reach it.
TEST(JitteredField, FastPathAgreesWithTheExactValueAndIsTheCommonCase) {
    struct row {
        double scale, offset, least_share;
    };
    const std::vector<row> rows = {
        {0.04, 0.3, 0.999},  {0.02, 0.0, 0.999},  {0.04, -2.25, 0.999}, {0.02, -5000.0, 0.999},
        {0.02, -5e5, 0.99},  {0.02, -5e7, 0.8},   {0.02, -2.7e8, 0.4},  {0.04, 1e-7, 0.99},
        // The slack grows with the value: here it covers every midpoint.
        {0.02, -5.4e8, 0.0}, {0.04, 2e9, 0.0},
    };
    const std::vector<int> draws = draws_to_try();
    for (const row& r : rows) {
        jittered_field field(r.scale, r.offset);
        std::size_t certain = 0;
        for (int draw : draws) {
            std::string text = certain_text(field, r.offset + r.scale * cuekit::near_jitter(draw));
            if (text.empty()) continue;
            ++certain;
            double exact = r.offset + r.scale * plain_jitter(draw);
            ASSERT_EQ(text, printf_text(exact))
                << "scale " << r.scale << " offset " << bits_text(r.offset) << " draw " << draw;
        }
        EXPECT_GE(static_cast<double>(certain), r.least_share * static_cast<double>(draws.size()))
            << "scale " << r.scale << " offset " << r.offset << ": " << certain << " of " << draws.size();
    }
}

// Fields whose every value is positive with one whole digit write the same
// text through the shorter way as through the general one; the others are
// told apart, up to the edges of the range.
TEST(JitteredField, OnePositiveDigitFieldsWriteTheSameText) {
    struct row {
        double scale, offset;
        bool one_digit;
    };
    const row rows[] = {
        {0.04, 0.3, true},    {0.04, 8.95, true},  {1.0, 5.0, true},     {-0.5, 0.6, true},
        {0.04, 0.04, false},  {0.04, 8.96, false}, {0.04, -0.3, false},  {0.04, 9.5, false},
        {0.0, 0.0, false},    {0.04, NAN, false},  {INFINITY, 1.0, false},
    };
    const std::vector<int> draws = draws_to_try();
    for (const row& r : rows) {
        jittered_field field(r.scale, r.offset);
        ASSERT_EQ(field.one_positive_digit(), r.one_digit) << "scale " << r.scale << " offset " << r.offset;
        if (!r.one_digit) continue;
        std::vector<cuekit::near_text> texts(draws.size());
        field.near_texts(draws.data(), texts.data(), static_cast<int>(draws.size()));
        for (std::size_t i = 0; i < draws.size(); ++i) {
            char general[64], shorter[64];
            std::string expected(general, field.write(general, draws[i], texts[i]));
            ASSERT_EQ(std::string(shorter, field.write_one_positive_digit(shorter, draws[i], texts[i])), expected)
                << "scale " << r.scale << " offset " << r.offset << " draw " << draws[i];
            ASSERT_EQ(expected, printf_text(r.offset + r.scale * plain_jitter(draws[i])));
        }
    }
    EXPECT_FALSE(jittered_field(0.02).one_positive_digit());
}

// Fields whose every value has one whole digit, of either sign, write a
// certain text through the shorter way as through the general one, and one
// test of a line's three texts is false wherever any of them is not certain.
TEST(JitteredField, OneDigitFieldsWriteTheSameText) {
    struct row {
        double scale, offset;
        bool one_digit;
    };
    const row rows[] = {
        {0.04, 0.3, true},    {0.04, -0.3, true},   {1.0, -7.9, true},     {0.5, 0.0, true},
        {0.04, 8.95, true},   {0.04, -8.95, true},  {0.04, 8.96, false},   {0.04, -8.96, false},
        {9.0, 0.0, false},    {0.04, NAN, false},   {INFINITY, 1.0, false},
    };
    const std::vector<int> draws = draws_to_try();
    for (const row& r : rows) {
        jittered_field field(r.scale, r.offset);
        ASSERT_EQ(field.one_digit(), r.one_digit) << "scale " << r.scale << " offset " << r.offset;
        if (!r.one_digit) continue;
        std::vector<cuekit::near_text> texts(draws.size());
        field.near_texts(draws.data(), texts.data(), static_cast<int>(draws.size()));
        const cuekit::near_text certain_one = texts[0].certain() ? texts[0] : texts[1];
        ASSERT_TRUE(certain_one.certain());
        for (std::size_t i = 0; i < draws.size(); ++i) {
            const cuekit::near_text& t = texts[i];
            ASSERT_EQ(cuekit::all_certain(t, certain_one, certain_one), t.certain());
            ASSERT_EQ(cuekit::all_certain(certain_one, t, certain_one), t.certain());
            ASSERT_EQ(cuekit::all_certain(certain_one, certain_one, t), t.certain());
            if (!t.certain()) continue;
            char general[64], shorter[64];
            std::string expected(general, field.write(general, draws[i], t));
            ASSERT_EQ(std::string(shorter, jittered_field::write_near_one_digit(shorter, t)), expected)
                << "scale " << r.scale << " offset " << r.offset << " draw " << draws[i];
        }
    }
    EXPECT_TRUE(jittered_field(0.02).one_digit());
}

// The digits of the fast path, from blocks of near texts: every six decimals,
// and many under whole parts of every length and both signs, written from a
// near value a quarter of a millionth past them (clearly certain) as printf
// writes that value; in blocks, in every width the processor runs.
TEST(JitteredField, FastPathWritesEveryDecimalAndWholePart) {
    const double wholes[] = {0, 1, 8, 9, 10, 11, 99, 100, 999, 1000, 99999, 100000, 999999, 1000000, 123456789, 214748364};
    // The offsets carry the values; a zero scale leaves them as they are.
    jittered_field field(0.0);
    constexpr int block = 1000;
    std::vector<cuekit::near_text> texts(block);
    const cuekit::near_width chosen = cuekit::active_near_width();
    for (cuekit::near_width width : all_widths) {
        if (!cuekit::use_near_width(width)) continue;
        const int wide = static_cast<int>(width);
        for (double whole : wholes) {
            for (double sign : {1.0, -1.0}) {
                // All of them under 0, every 101st under the others.
                const int step = whole == 0 && sign > 0 ? 1 : 101;
                int certain = 0;
                for (int from = 0; from < 1000000; from += block * step) {
                    std::vector<double> near(block);
                    for (int i = 0; i < block; ++i)
                        near[static_cast<std::size_t>(i)] = sign * (whole + (from + i * step + 0.25) / 1e6);
                    std::vector<int> draws(block, 0);
                    field.near_texts(draws.data(), near.data(), texts.data(), block);
                    for (int i = 0; i < block; ++i) {
                        double v = near[static_cast<std::size_t>(i)];
                        const cuekit::near_text& t = texts[static_cast<std::size_t>(i)];
                        if (!t.certain()) continue;
                        ++certain;
                        char text[64];
                        std::string ours(text, jittered_field::write_near(text, t));
                        ASSERT_EQ(ours, printf_text(v)) << "width " << wide << " value " << bits_text(v);
                        ASSERT_EQ(ours, certain_text(field, v)) << "value " << bits_text(v);
                        // The writers of a field with one whole digit, and one positive digit.
                        if (whole < 9) {
                            ASSERT_EQ(std::string(text, jittered_field::write_near_one_digit(text, t)), ours)
                                << "width " << wide << " value " << bits_text(v);
                            if (sign > 0) {
                                ASSERT_EQ(std::string(text, jittered_field::write_near_one_positive_digit(text, t)),
                                          ours)
                                    << "width " << wide << " value " << bits_text(v);
                            }
                        }
                    }
                }
                EXPECT_GE(certain, 1000000 / step / 2) << "whole " << whole;
            }
        }
    }
    cuekit::use_near_width(chosen);
}

// Blocks of near texts, worked out in every width the processor runs, are
// those of settle() on each near value: the same doubles every way, over
// block sizes that end inside a vector and cross the blocks' chunks.
TEST(JitteredField, BlocksGiveTheTextsOfEachNearValueInEveryWidth) {
    const std::vector<int> all_draws = draws_to_try();
    std::mt19937_64 random(81);
    std::vector<double> offsets(all_draws.size());
    for (double& o : offsets) o = static_cast<double>(random() % 2000001) * -0.0251 + 1000.0;
    struct row {
        double scale, offset;
        bool has_offset;
    };
    const row rows[] = {{0.04, 0.3, true}, {0.02, 0.0, false}, {0.04, -2.25, true}, {0.02, -1e-7, true}};
    auto same = [](const cuekit::near_text& a, const cuekit::near_text& b) {
        return a.bits == b.bits;
    };
    const cuekit::near_width chosen = cuekit::active_near_width();
    for (cuekit::near_width width : all_widths) {
        if (!cuekit::use_near_width(width)) continue;
        const int wide = static_cast<int>(width);
        for (int n : {1, 3, 63, 64, 65, 131, 1000}) {
            std::vector<cuekit::near_text> texts(static_cast<std::size_t>(n)), with_offsets(texts.size());
            for (std::size_t from = 0; from + static_cast<std::size_t>(n) <= all_draws.size(); from += 997) {
                const int* draws = all_draws.data() + from;
                for (const row& r : rows) {
                    jittered_field field = r.has_offset ? jittered_field(r.scale, r.offset) : jittered_field(r.scale);
                    field.near_texts(draws, texts.data(), n);
                    field.near_texts(draws, offsets.data() + from, with_offsets.data(), n);
                    for (int i = 0; i < n; ++i) {
                        double scale_near = r.scale * cuekit::near_jitter(draws[i]);
                        double near = r.has_offset ? r.offset + scale_near : scale_near;
                        ASSERT_TRUE(same(texts[static_cast<std::size_t>(i)], field.settle(near)))
                            << "width " << wide << " n " << n << " draw " << draws[i];
                        ASSERT_TRUE(same(with_offsets[static_cast<std::size_t>(i)],
                                         field.settle(offsets[from + static_cast<std::size_t>(i)] + scale_near)))
                            << "width " << wide << " n " << n << " draw " << draws[i];
                    }
                }
            }
        }
    }
    cuekit::use_near_width(chosen);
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

// The same with large per-line offsets, where a unit in the last place is a
// sizeable part of a millionth: offsets a few units either side of the one
// that puts the value on a midpoint.
TEST(JitteredField, LargeOffsetsAtMidpoints) {
    jittered_field angle(0.02);
    std::mt19937_64 random(80);
    for (int i = 0; i < 3000; ++i) {
        int draw = static_cast<int>(random() & 0x7fffffff);
        double shift = 0.02 * plain_jitter(draw);
        double whole = static_cast<double>(random() % 600000000);
        double target = whole + static_cast<double>(random() % 1000000) * 1e-6 + 0.5e-6;
        for (int units = -4; units <= 4; ++units) {
            double offset = target - shift;
            for (int k = 0; k < std::abs(units); ++k) offset = std::nextafter(offset, units * INFINITY);
            std::string expected = printf_text(offset + 0.02 * plain_jitter(draw));
            ASSERT_EQ(field_text(angle, draw, offset), expected) << "offset " << bits_text(offset) << " draw " << draw;
        }
    }
}

// The adjacent doubles below and above the midpoint (2q+1) / (2 10^6), q > 0,
// which no double between 2^7 and 2^53 equals unless 5^6 divides 2q+1.
std::pair<double, double> doubles_around_midpoint(int64_t q) {
    double twice = static_cast<double>(2 * q + 1);
    double c = twice / 2e6;
    // One rounding of c * 2e6 - (2q+1) keeps the sign of the exact difference.
    double below = std::fma(c, 2e6, -twice) < 0 ? c : std::nextafter(c, -INFINITY);
    return {below, std::nextafter(below, INFINITY)};
}

// Draws where 0.02 * jitter and 0.02 * near jitter round to neighbouring
// multiples of 2^(k-52), the unit in the last place of offsets between 2^k
// and 2^(k+1), found by a search over every draw: with an offset of that size
// the exact value and the near value are then neighbouring doubles. Offsets
// are chosen so that a midpoint between two six-decimal texts lies between
// them, where only the slack that grows with the value keeps the fast path off.
TEST(JitteredField, NearAndExactValuesThatAreNeighbouringDoubles) {
    struct row {
        int draw, k;
    };
    const std::vector<row> rows = {{206511, 22},   {625127, 22},     {859605, 22},    {1414538, 22},
                                   {2437052, 25},  {9084633, 25},    {41861600, 25},  {2105622047, 25},
                                   {130409660, 28}, {2017073987, 28}};
    jittered_field angle(0.02);
    int straddles = 0;
    for (const row& r : rows) {
        double exact_term = 0.02 * plain_jitter(r.draw), term = 0.02 * cuekit::near_jitter(r.draw);
        double unit = std::ldexp(1.0, r.k - 52);
        double units_exact = std::nearbyint(exact_term / unit), units_near = std::nearbyint(term / unit);
        for (int64_t q : {static_cast<int64_t>(std::ldexp(1.3e6, r.k)), static_cast<int64_t>(std::ldexp(1.7e6, r.k)) + 7}) {
            auto [below, above] = doubles_around_midpoint(q);
            for (double sign : {1.0, -1.0}) {
                // sign * below and sign * above are the values wanted; offset + the
                // smaller of the two terms in units gives the one nearer zero.
                double offset = sign > 0 ? below - unit * std::min(units_exact, units_near)
                                         : -above - unit * std::min(units_exact, units_near);
                double exact = offset + exact_term, near = offset + term;
                SCOPED_TRACE("draw " + std::to_string(r.draw) + " offset " + bits_text(offset) + " exact " +
                             bits_text(exact) + " near " + bits_text(near));
                EXPECT_EQ(field_text(angle, r.draw, offset), printf_text(exact));
                EXPECT_EQ(field_text(jittered_field(0.02, offset), r.draw), printf_text(exact));
                if (printf_text(exact) != printf_text(near)) {
                    ++straddles;
                    EXPECT_EQ(certain_text(angle, near), "");
                }
            }
        }
    }
#ifdef __GLIBC__
    // With this libm's cos every row is such a case: the test has its teeth.
    EXPECT_EQ(straddles, static_cast<int>(rows.size()) * 4);
#endif
}

// Values that are exactly a midpoint, where "%f" rounds to even: an offset of
// an odd number of 128ths with a term too small to move it.
TEST(JitteredField, ExactTiesRoundToEven) {
    const std::vector<double> offsets = {0.0078125, -0.0078125, 0.0234375, 1.0078125, 12345.9921875, -7.5078125,
                                         0.5 + 0x1p-7, 536870911.0078125, -1073741823.9921875};
    for (double offset : offsets) {
        jittered_field field(1e-30, offset);
        for (int draw : {0, 1073741823, 2147483647}) {
            ASSERT_EQ(field_text(field, draw), printf_text(offset + 1e-30 * plain_jitter(draw)))
                << "offset " << bits_text(offset) << " draw " << draw;
            ASSERT_EQ(field_text(jittered_field(1e-30), draw, offset), printf_text(offset + 1e-30 * plain_jitter(draw)));
        }
    }
    EXPECT_EQ(field_text(jittered_field(1e-30, 0.0078125), 0), "0.007812");
    EXPECT_EQ(field_text(jittered_field(1e-30, 0.0234375), 0), "0.023438");
}

// ---------------------------------------------------------------------------
// The copy of rand()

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

    // The same values a block at a time, blocks of every size up to 300,
    // across the draws that are checked against rand() and after.
    std::srand(1);
    rand_draws blocks;
    std::vector<int> got(count);
    for (int from = 0, size = 1; from < count; from += size, size = size % 300 + 1)
        blocks.fill(got.data() + from, std::min(size, count - from));
    for (int i = 0; i < count; ++i) ASSERT_EQ(got[i], expected[i]) << "draw " << i;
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
