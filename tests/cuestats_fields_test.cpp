// cuestats' conversion of the fields of a canonical line, held to strtol and
// strtod on random lines in the written form and on the extremes of each field,
// and its vector ranges of those fields held to the plain ones.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "canonical_fields.h"
#include "canonical_ranges.h"
#include "kernels/dispatch.h"
#include "script_figures.h"

namespace {

using cuekit::cuestats::canonical_values;

// An integer's text as printf("%d") writes it, of 1 to most_digits (at most 10) digits.
std::string integer_text(std::mt19937_64& random, int most_digits = 10) {
    int digits = static_cast<int>(random() % most_digits) + 1;
    std::int64_t v = static_cast<std::int64_t>(random() % 10000000000ull);
    for (int i = digits; i < 10; ++i) v /= 10;
    if (random() % 2) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) v = random() % 2 ? INT32_MAX : INT32_MIN;
    return std::to_string(v);
}

// A real's text in the written form: -?(0|[1-9][0-9]{0,8}) '.' six digits.
std::string real_text(std::mt19937_64& random, int most_digits = 9) {
    int digits = static_cast<int>(random() % most_digits) + 1;
    std::uint64_t whole = random() % 1000000000;
    for (int i = digits; i < 9; ++i) whole /= 10;
    char text[40];
    std::snprintf(text, sizeof text, "%s%llu.%06llu", random() % 2 ? "-" : "", static_cast<unsigned long long>(whole),
                  static_cast<unsigned long long>(random() % 1000000));
    return text;
}

// Converts the line's fields, with readable slack of other bytes after it as
// in the reader's buffer, and compares them with the C library's conversion
// of each token; the failure shows the line.
void expect_fields(const std::string& line, std::mt19937_64& random) {
    std::string buffer = line;
    for (int i = 0; i < 128; ++i) buffer += "0123456789 -.\n"[random() % 14];
    const char* text = buffer.c_str();
    const char* time_end = std::strchr(std::strchr(text, ' ') + 1, ' ');
    canonical_values v;
    cuekit::cuestats::canonical_line_fields(time_end, v);

    char* p = const_cast<char*>(time_end);
    std::int64_t ints[4];
    double reals[3];
    for (int f = 0; f < 7; ++f) {
        if (f < 3 || f == 6) {
            ints[f < 3 ? f : 3] = std::strtol(p, &p, 10);
        } else {
            reals[f - 3] = std::strtod(p, &p);
        }
    }
    EXPECT_EQ(v.d, ints[0]) << line;
    EXPECT_EQ(v.x, ints[1]) << line;
    EXPECT_EQ(v.y, ints[2]) << line;
    EXPECT_EQ(v.flag, ints[3]) << line;
    const std::int64_t keys[3] = {v.angle, v.zx, v.zy};
    for (int k = 0; k < 3; ++k) {
        double got = cuekit::cuestats::micro_key_value(keys[k]);
        EXPECT_TRUE(got == reals[k] && std::signbit(got) == std::signbit(reals[k]))
            << line << "real " << k << ": " << got << " from key " << keys[k] << ", strtod " << reals[k];
    }
}

TEST(CanonicalFields, AgreeWithStrtolAndStrtodOnRandomLines) {
    std::mt19937_64 random(20261219);
    for (int n = 0; n < 200000; ++n) {
        std::string line = integer_text(random) + " " + integer_text(random);
        for (int f = 0; f < 3; ++f) line += " " + integer_text(random);
        for (int f = 0; f < 3; ++f) line += " " + real_text(random);
        line += " " + integer_text(random) + "\n";
        expect_fields(line, random);
        if (HasFailure()) return;
    }
}

TEST(CanonicalFields, ExtremesOfEachField) {
    std::mt19937_64 random(1);
    const char* lines[] = {
        "0 0 0 0 0 0.000000 0.000000 0.000000 0\n",
        "0 0 0 0 0 -0.000000 -0.000000 -0.000000 0\n",
        "-2147483648 -2147483648 -2147483648 -2147483648 -2147483648 -999999999.999999 -999999999.999999 "
        "-999999999.999999 -2147483648\n",
        "2147483647 2147483647 2147483647 2147483647 2147483647 999999999.999999 999999999.999999 999999999.999999 "
        "2147483647\n",
        "1 2 3 4 5 0.000001 -0.000001 100000000.000000 -1\n",
    };
    for (const char* line : lines) expect_fields(line, random);
}

// Runs of random canonical lines, as the reader hands them over, with the
// buffer's readable slack after them: the AVX2 and AVX-512 ranges must be the
// plain ones. Each run mixes short lines (whose fields after the time fit the 64
// bytes the vectors look at), long ones, and lines with the fields of more than
// eight bytes that take the plain way inside the vector kernels.
TEST(CanonicalRanges, VectorRangesAreThePlainOnes) {
    using cuekit::cuestats::canonical_ranges;
    struct way {
        const char* name;
        bool runs;
        cuekit::cuestats::run_ranges ranges;
    };
    const way ways[] = {
        {"avx2", cuekit::detail::processor_runs(cuekit::detail::avx2_kernels), cuekit::cuestats::canonical_run_ranges_avx2},
        {"avx512", cuekit::cuestats::processor_runs_avx512_ranges(), cuekit::cuestats::canonical_run_ranges_avx512},
    };
    for (const way& w : ways) {
        if (!w.runs) std::printf("not run: the %s ranges (this processor lacks what they need)\n", w.name);
    }
    std::mt19937_64 random(7);
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        std::vector<cuekit::canonical_run::line> lines;
        std::size_t count = random() % cuekit::canonical_run::capacity + 1;
        for (std::size_t k = 0; k < count; ++k) {
            int most = random() % 8 == 0 ? 10 : static_cast<int>(random() % 4) + 1;
            std::string kind = integer_text(random, most), time = integer_text(random, most);
            std::string line = kind + " " + time;
            for (int f = 0; f < 3; ++f) line += " " + integer_text(random, most);
            for (int f = 0; f < 3; ++f) line += " " + (random() % 16 == 0 ? std::string("-0.000000") : real_text(random, most < 9 ? most : 9));
            line += " " + integer_text(random, most) + "\n";
            auto begin = static_cast<std::uint32_t>(text.size());
            lines.push_back({0, 0, static_cast<std::uint32_t>(begin + kind.size() + 1),
                             static_cast<std::uint32_t>(begin + kind.size() + 1 + time.size()),
                             static_cast<std::uint32_t>(begin + line.size())});
            text += line;
        }
        for (std::size_t i = 0; i < cuekit::input_stream::slack + 1; ++i) text += "0123456789 -.\n"[random() % 14];
        auto run = std::make_unique<cuekit::canonical_run>();
        run->begin = text.data();
        run->count = count;
        std::copy(lines.begin(), lines.end(), run->lines);
        canonical_ranges plain;
        cuekit::cuestats::canonical_run_ranges_plain(*run, plain);
        for (const way& w : ways) {
            if (!w.runs) continue;
            canonical_ranges vector;
            w.ranges(*run, vector);
            for (int f = 0; f < canonical_ranges::fields; ++f) {
                ASSERT_EQ(vector.lowest[f], plain.lowest[f])
                    << w.name << ", field " << f << " of the run\n" << text.substr(0, lines.back().end);
                ASSERT_EQ(vector.highest[f], plain.highest[f])
                    << w.name << ", field " << f << " of the run\n" << text.substr(0, lines.back().end);
            }
        }
    }
}

}  // namespace
