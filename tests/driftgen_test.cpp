// driftgen as a process: its times, its entries and their draws, and its
// output against the plain C-library version byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "drift_times.h"
#include "process_runner.h"

namespace {

using namespace cuekit::testing;
using args = std::vector<std::string>;


run_result driftgen(const args& arguments, const run_options& options = {}) {
    return run_program(program_path("driftgen"), arguments, options);
}

std::string joined(const args& arguments) {
    std::string text;
    for (const std::string& a : arguments) text += "'" + a + "' ";
    return text;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        std::size_t at = text.find(separator, from);
        if (at == std::string::npos) {
            parts.push_back(text.substr(from));
            return parts;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
}

// The lines of a run's output, each split into its fields; the output must end with a line feed.
std::vector<std::vector<std::string>> lines_of(const std::string& out) {
    std::vector<std::vector<std::string>> lines;
    if (out.empty()) return lines;
    EXPECT_EQ(out.back(), '\n');
    for (const std::string& line : split(out.substr(0, out.size() - 1), '\n')) lines.push_back(split(line, ' '));
    return lines;
}

std::vector<int64_t> times_of(const std::string& out) {
    std::vector<int64_t> times;
    for (const auto& fields : lines_of(out)) times.push_back(fields.size() > 1 ? std::stoll(fields[1]) : INT64_MIN);
    return times;
}

// What a run must print, worked out here from the C library itself: rand()
// before any srand gives the sequence of srand(1), then the four draws of each
// entry go to zy, zx, angle and kind.
std::string expected_lines(int32_t t, int32_t d, int32_t start, int count, double zx, double zy) {
    std::srand(1);
    auto jitter = [] { return std::cos(std::rand() / 2147483647.0 * 3.141592653589793); };
    std::string out;
    int64_t time = start;
    for (int k = 0; k < count; ++k, time += t) {
        double zy_value = zy + 0.04 * jitter();
        double zx_value = zx + 0.04 * jitter();
        double angle = 0.02 * jitter();
        int kind = 6 + std::rand() % 3;
        char line[1200];
        std::snprintf(line, sizeof line, "%d %lld %d 0 0 %f %f %f 0\n", kind, static_cast<long long>(time), d, angle,
                      zx_value, zy_value);
        out += line;
    }
    return out;
}

bool six_decimals(const std::string& text) {
    std::size_t point = text.find('.');
    if (point == std::string::npos || text.size() - point != 7) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == point || (i == 0 && text[i] == '-')) continue;
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

TEST(DriftgenUsage, ArgumentsAfterTheSixthAreIgnored) {
    const args six = {"100", "40", "0", "350", "0.3", "0.3"};
    run_result first_six = driftgen(six);
    ASSERT_EQ(first_six.status, 0) << describe(first_six);
    for (const args& extra : std::vector<args>{{"x"}, {"7", "8"}, {"--help"}, {"99999999999", "", "-1"}}) {
        args row = six;
        row.insert(row.end(), extra.begin(), extra.end());
        run_result r = driftgen(row);
        SCOPED_TRACE(joined(row) + "\n" + describe(r));
        std::string warnings;
        for (const std::string& a : extra) warnings += "driftgen: ignoring extra argument '" + a + "'\n";
        EXPECT_EQ(r.out, first_six.out);
        EXPECT_EQ(r.err, warnings);
        EXPECT_EQ(r.status, 0);
    }
}

TEST(DriftgenUsage, HelpIsAnOptionOnlyAsTheFirstArgument) {
    // Elsewhere it is a number that atoi reads as 0.
    run_result as_d = driftgen({"100", "--help", "0", "100", "0", "0"});
    EXPECT_EQ(as_d.status, 0) << describe(as_d);
    ASSERT_EQ(lines_of(as_d.out).size(), 1u) << describe(as_d);
    EXPECT_EQ(lines_of(as_d.out)[0][2], "0");
}

TEST(DriftgenTimes, OneEntryPerTimeBelowLen) {
    struct row {
        args arguments;
        std::vector<int64_t> times;
        std::string warnings = "";
    };
    const std::vector<row> rows = {
        {{"100", "40", "0", "350", "0.3", "0.3"}, {0, 100, 200, 300}},
        {{"100", "40", "0", "300", "0.3", "0.3"}, {0, 100, 200}},
        {{"100", "40", "0", "301", "0.3", "0.3"}, {0, 100, 200, 300}},
        {{"50", "d", "-100", "0", "0", "0"}, {-100, -50}, "driftgen: <d> 'd' is not a number; read as 0\n"},
        {{"1", "0", "5", "6", "0", "0"}, {5}},
        {{"1000", "0", "-1", "0", "0", "0"}, {-1}},
        {{"7", "0", "-3", "20", "0", "0"}, {-3, 4, 11, 18}},
        {{" 25xyz", "0", "+10", "60.9", "0", "0"}, {10, 35},
         "driftgen: <t> ' 25xyz' is not a number; read as 25\ndriftgen: <len> '60.9' is not a number; read as 60\n"},
        // At the top of the 32-bit range the run ends after the last time that fits.
        {{"1000000000", "0", "2000000000", "2147483647", "0", "0"}, {2000000000}},
        {{"1000000000", "0", "-2147483648", "2147483647", "0", "0"},
         {-2147483648LL, -1147483648LL, -147483648LL, 852516352LL, 1852516352LL}},
        {{"2147483647", "0", "-2147483648", "2147483647", "0", "0"}, {-2147483648LL, -1, 2147483646LL}},
        {{"1", "0", "2147483645", "2147483647", "0", "0"}, {2147483645LL, 2147483646LL}},
        {{"2147483647", "0", "2147483646", "2147483647", "0", "0"}, {2147483646LL}},
    };
    // A run that went on past its last time is cut off rather than waited for.
    run_options cut;
    cut.stdout_limit = 1 << 20;
    for (const row& c : rows) {
        run_result r = driftgen(c.arguments, cut);
        SCOPED_TRACE(joined(c.arguments) + "\n" + describe(r));
        EXPECT_EQ(times_of(r.out), c.times);
        EXPECT_EQ(r.err, c.warnings);
        EXPECT_EQ(r.status, 0);
    }
}

// Times are written by adding the step to the last time's digits: every
// time of runs that carry through each digit, grow by a digit, and cross
// from below zero, against times worked out here.
TEST(DriftgenTimes, TimesAcrossCarriesAndLengths) {
    struct row {
        int32_t t, start, len;
    };
    const std::vector<row> rows = {
        {1, -25, 12000},          {9, -1, 2000},           {99, 0, 120000},         {101, -1000, 150000},
        {999999, -3, 30000000},   {7777777, -99999999, 1200000000}, {1000000000, 0, 2147483647},
        {2147483647, -1, 2147483647}, {123457, 2147000000, 2147483647},
    };
    for (const row& c : rows) {
        args arguments = {std::to_string(c.t), "0", std::to_string(c.start), std::to_string(c.len), "0", "0"};
        run_result r = driftgen(arguments);
        SCOPED_TRACE(joined(arguments));
        std::vector<int64_t> expected;
        for (int64_t time = c.start; time < c.len; time += c.t) expected.push_back(time);
        EXPECT_EQ(times_of(r.out), expected);
        EXPECT_EQ(r.status, 0);
    }
}

// The times' writer on its own, against printf: steps below 1000 (which add
// to the last three digits) and above, from negative starts across zero, 1000
// and every carry into a longer lead, up to the top of the range.
TEST(DriftgenTimes, EveryTimeAsPrintfWritesIt) {
    struct row {
        int32_t start, t;
        int64_t count;
    };
    std::vector<row> rows = {
        {-2500, 1, 6000},  {-1, 1, 3000},       {995, 1, 20},        {999, 1, 1100},
        {0, 7, 300000},    {-999, 999, 3000},   {1, 999, 3000},      {998999, 1, 2000},
        {999999000, 1, 2000}, {999999999, 1, 3}, {999000, 999, 5000}, {2147482000, 1, 1648},
        {2147482648, 999, 1}, {-2147483648, 1000, 10}, {5000, 1000, 3000}, {-100000, 12345, 1000},
        {0, 2147483647, 2}, {-2147483648, 2147483647, 3},
    };
    std::mt19937 random(91);
    for (int i = 0; i < 200; ++i) {
        auto t = static_cast<int32_t>(random() % 2 ? random() % 1000 + 1 : random() % 100000000 + 1);
        auto start = static_cast<int32_t>(random());
        int64_t room = (int64_t{INT32_MAX} - start) / t + 1;
        rows.push_back({start, t, std::min<int64_t>(room, 2000)});
    }
    for (const row& r : rows) {
        cuekit::driftgen::drift_times times(r.start, r.t);
        int64_t time = r.start;
        for (int64_t k = 0; k < r.count; ++k, time += r.t) {
            char text[32];
            std::memset(text, 'x', sizeof text);
            char* end = times.write_next(text);
            char expected[32];
            std::snprintf(expected, sizeof expected, "%d", static_cast<int>(time));
            ASSERT_EQ(std::string(text, end), expected) << "start " << r.start << " t " << r.t << " step " << k;
            for (char* q = text + 11; q < text + sizeof text; ++q) ASSERT_EQ(*q, 'x') << "a store past 11 bytes";
        }
    }
}

TEST(DriftgenTimes, NothingWhenStartIsNotBelowLen) {
    const std::vector<args> rows = {
        {"100", "40", "350", "350", "0.3", "0.3"}, {"100", "40", "351", "0", "0.3", "0.3"},
        {"0", "40", "0", "0", "0.3", "0.3"},       {"-5", "40", "10", "-10", "0.3", "0.3"},
        {"-2147483648", "0", "2147483647", "2147483647", "0", "0"},
    };
    for (const args& row : rows) {
        run_result r = driftgen(row);
        SCOPED_TRACE(joined(row) + "\n" + describe(r));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
    // Words are read as 0, and said so.
    run_result words = driftgen({"x", "y", "z", "w", "u", "v"});
    EXPECT_EQ(words.out, "");
    EXPECT_EQ(words.err,
              "driftgen: <t> 'x' is not a number; read as 0\n"
              "driftgen: <d> 'y' is not a number; read as 0\n"
              "driftgen: <start> 'z' is not a number; read as 0\n"
              "driftgen: <len> 'w' is not a number; read as 0\n"
              "driftgen: <zx> 'u' is not a number; read as 0\n"
              "driftgen: <zy> 'v' is not a number; read as 0\n");
    EXPECT_EQ(words.status, 0);
}

// The draws of entry k are the values 4k+1 to 4k+4 of rand(): checked against
// lines worked out here, including runs that end at the top of the range.
TEST(DriftgenEntries, DrawsGoToZyZxAngleKindInThatOrder) {
    struct row {
        args arguments;
        int32_t t, d, start;
        int count;
        double zx, zy;
    };
    const std::vector<row> rows = {
        {{"100", "40", "0", "350", "0.3", "0.3"}, 100, 40, 0, 4, 0.3, 0.3},
        {{"3", "-17", "-10", "290", "1.5", "-2.25"}, 3, -17, -10, 100, 1.5, -2.25},
        {{"1000000000", "9", "-2147483648", "2147483647", "0", "1e3"}, 1000000000, 9, INT32_MIN, 5, 0, 1000},
    };
    for (const row& c : rows) {
        run_result r = driftgen(c.arguments);
        SCOPED_TRACE(joined(c.arguments) + "\n" + describe(r));
        EXPECT_EQ(r.out, expected_lines(c.t, c.d, c.start, c.count, c.zx, c.zy));
        EXPECT_EQ(r.status, 0);
    }
}

TEST(DriftgenEntries, EveryLineHasTheShapeOfADriftEntry) {
    const int32_t t = 3, d = -17, start = -10;
    const double zx = 1.5, zy = -2.25;
    run_result r = driftgen({"3", "-17", "-10", "2990", "1.5", "-2.25"});
    ASSERT_EQ(r.status, 0) << describe(r);
    auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 1000u);
    int kinds_seen[9] = {};
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto& f = lines[k];
        SCOPED_TRACE("line " + std::to_string(k + 1));
        ASSERT_EQ(f.size(), 9u);
        int kind = std::stoi(f[0]);
        ASSERT_TRUE(kind >= 6 && kind <= 8) << f[0];
        ++kinds_seen[kind];
        EXPECT_EQ(f[1], std::to_string(start + static_cast<int64_t>(k) * t));
        EXPECT_EQ(f[2], std::to_string(d));
        EXPECT_EQ(f[3], "0");
        EXPECT_EQ(f[4], "0");
        EXPECT_EQ(f[8], "0");
        for (int i = 5; i < 8; ++i) EXPECT_TRUE(six_decimals(f[i])) << f[i];
        double angle = std::stod(f[5]), zx_value = std::stod(f[6]), zy_value = std::stod(f[7]);
        EXPECT_TRUE(angle >= -0.02 && angle <= 0.02) << f[5];
        EXPECT_TRUE(zx_value >= zx - 0.04 && zx_value <= zx + 0.04) << f[6];
        EXPECT_TRUE(zy_value >= zy - 0.04 && zy_value <= zy + 0.04) << f[7];
    }
    for (int kind = 6; kind <= 8; ++kind) EXPECT_GT(kinds_seen[kind], 250) << "kind " << kind;
}

// <d> goes through atoi, <zx> and <zy> through atof: each row must print
// exactly what its plainly written twin prints.
TEST(DriftgenEntries, ArgumentsConvertAsTheCLibraryDoes) {
    struct row {
        args arguments;
        args twin;
        std::vector<std::string> warned;  // the arguments said not to be numbers
    };
    const std::vector<row> rows = {
        {{"10", "word", "0", "30", "abc", "xyz"}, {"10", "0", "0", "30", "0", "0"}, {"<d>", "<zx>", "<zy>"}},
        {{"10", " -12abc", "0", "30", "", "."}, {"10", "-12", "0", "30", "0", "0"}, {"<d>", "<zx>", "<zy>"}},
        {{"10", "0", "0", "30", "1e3", "0x10"}, {"10", "0", "0", "30", "1000", "16"}, {}},
        {{"10", "0", "0", "30", " \t2.5", "2.5e0xyz"}, {"10", "0", "0", "30", "2.5", "2.5"}, {"<zy>"}},
        {{"10", "0", "0", "30", "-0", "+0.0"}, {"10", "0", "0", "30", "0", "0"}, {}},
        {{"10", "0", "0", "30", "0x1p-2", "25e-2"}, {"10", "0", "0", "30", "0.25", "0.25"}, {}},
        {{"10", "0", "0", "30", "INFINITY", "1e999"}, {"10", "0", "0", "30", "inf", "inf"}, {}},
    };
    for (const row& c : rows) {
        run_result r = driftgen(c.arguments);
        run_result twin = driftgen(c.twin);
        SCOPED_TRACE(joined(c.arguments) + "\n" + describe(r));
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> warned;
        for (std::size_t at = 0; at < r.err.size(); at = r.err.find('\n', at) + 1) {
            std::size_t name = at + std::string("driftgen: ").size();
            warned.push_back(r.err.substr(name, r.err.find(' ', name) - name));
            EXPECT_NE(r.err.find(" is not a number; read as ", at), std::string::npos);
        }
        EXPECT_EQ(warned, c.warned);
        EXPECT_EQ(r.out, twin.out);
        EXPECT_EQ(lines_of(r.out).size(), 3u);
    }
}

TEST(DriftgenEntries, InfinitiesAndNotANumberPassThrough) {
    struct row {
        std::string zx, zy, zx_text, zy_text;
    };
    const std::vector<row> rows = {
        {"inf", "-inf", "inf", "-inf"},
        {"nan", "-nan", "nan", "-nan"},
        {"-1e400", "NaN(123)", "-inf", "nan"},
    };
    for (const row& c : rows) {
        run_result r = driftgen({"1", "0", "0", "4", c.zx, c.zy});
        SCOPED_TRACE(c.zx + " " + c.zy + "\n" + describe(r));
        EXPECT_EQ(r.status, 0);
        auto lines = lines_of(r.out);
        ASSERT_EQ(lines.size(), 4u);
        for (const auto& f : lines) {
            ASSERT_EQ(f.size(), 9u);
            EXPECT_EQ(f[6], c.zx_text);
            EXPECT_EQ(f[7], c.zy_text);
        }
    }
}

// The plain C program is the oracle: our output must equal its output byte for
// byte wherever its run ends by itself.
TEST(DriftgenDifferential, SameOutputAsThePlainCProgram) {
    std::vector<args> rows = {
        {"100", "40", "0", "350", "0.3", "0.3"},
        {"1", "5", "0", "200000", "0.3", "0.3"},
        {"1", "0", "-1000", "1000", "-0.04", "0.04"},
        {"13", "-2147483648", "2147483000", "2147483600", "1e20", "-1e-7"},
        {"99", "2147483647", "-2147483648", "-2147480000", "1e300", "-123456789.987654321"},
        {"1", "0", "0", "2000", "0.0000005", "-0.0000005"},
        {"1", "0", "0", "2000", "0x1p-1074", "-2.2250738585072014e-308"},
        {"1", "0", "0", "50", "inf", "nan"},
        {"1", "0", "0", "3000", "999.99", "-1000"},
        {"1", "0", "0", "3000", "1000.01", "-1000.000001"},
    };
    // A fixed-seed set of argument sets, each small.
    std::mt19937 random(20240611);
    auto pick = [&](int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(random); };
    auto real_text = [&] {
        char text[64];
        switch (pick(0, 4)) {
        case 0: std::snprintf(text, sizeof text, "%.17g", std::ldexp(static_cast<double>(pick(-(1LL << 52), 1LL << 52)), static_cast<int>(pick(-80, 20)))); break;
        case 1: std::snprintf(text, sizeof text, "%.*f", static_cast<int>(pick(0, 9)), static_cast<double>(pick(-99999999, 99999999)) / 1000.0); break;
        case 2: std::snprintf(text, sizeof text, "%.6f", static_cast<double>(pick(-2000000, 2000000)) * 0.5e-6); break;
        case 3: std::snprintf(text, sizeof text, "%a", static_cast<double>(pick(-1000, 1000)) / 64.0); break;
        default: std::snprintf(text, sizeof text, "%lld", static_cast<long long>(pick(-1000000, 1000000))); break;
        }
        return std::string(text);
    };
    for (int i = 0; i < 60; ++i) {
        int64_t t = pick(0, 3) == 0 ? pick(1, 10) : pick(1, 100000);
        int64_t count = pick(1, 300);
        // The plain program's time wraps past the top of the range, so its last time plus t must fit.
        int64_t highest_start = INT32_MAX - count * t;
        int64_t start = pick(0, 3) == 0 ? highest_start - pick(0, 3) : pick(INT32_MIN, highest_start);
        int64_t len = start + (count - 1) * t + pick(1, t);
        rows.push_back({std::to_string(t), std::to_string(pick(INT32_MIN, INT32_MAX)), std::to_string(start),
                        std::to_string(len), real_text(), real_text()});
    }
    for (const args& row : rows) {
        run_result ours = driftgen(row);
        run_result plain = run_program(baseline_path("driftgen"), row);
        SCOPED_TRACE(joined(row) + "\nours: " + describe(ours) + "\nplain: " + describe(plain));
        ASSERT_EQ(plain.status, 0);
        EXPECT_EQ(ours.status, 0);
        EXPECT_EQ(ours.err, "");
        EXPECT_TRUE(ours.out == plain.out);
    }
    // Words read as 0 by both, ours saying so.
    const args words = {"5", "x", "0", "50", "y", "z"};
    run_result ours = driftgen(words);
    run_result plain = run_program(baseline_path("driftgen"), words);
    EXPECT_TRUE(ours.out == plain.out && ours.status == 0) << describe(ours);
    EXPECT_EQ(std::count(ours.err.begin(), ours.err.end(), '\n'), 3) << ours.err;
}

// Where the plain program's time would wrap past the top of the range and go on,
// ours ends: what it wrote is the start of the plain program's output.
TEST(DriftgenDifferential, EndsAtTheTopOfTheRangeWhereThePlainProgramWraps) {
    const std::vector<args> rows = {
        {"1000000000", "1", "2000000000", "2147483647", "0.3", "0.3"},
        {"600000000", "1", "-2147483648", "2147483647", "0.3", "0.3"},
        {"2147483647", "1", "1", "2147483647", "0.3", "0.3"},
    };
    for (const args& row : rows) {
        run_result ours = driftgen(row);
        run_options limit;
        limit.stdout_limit = ours.out.size() + 1;
        run_result plain = run_program(baseline_path("driftgen"), row, limit);
        SCOPED_TRACE(joined(row) + "\nours: " + describe(ours) + "\nplain: " + describe(plain));
        EXPECT_EQ(ours.status, 0);
        ASSERT_FALSE(ours.out.empty());
        ASSERT_GT(plain.out.size(), ours.out.size());
        EXPECT_EQ(plain.out.substr(0, ours.out.size()), ours.out);
    }
}

}  // namespace
