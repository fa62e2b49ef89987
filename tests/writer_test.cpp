// The writer must give exactly the text of the C library's "%d" and "%f" for
// every value, so every test here compares with snprintf on the same value.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cuekit/entry_writer.h"
#include "cuekit/output_stream.h"
#include "write/nearest_millionths.h"

namespace {

using cuekit::script_entry;

constexpr const char* line_format = "%d %d %d %d %d %lf %lf %lf %d\n";

// Number of random values a test draws: its default times the factor in
// CUEKIT_WRITER_SCALE, which the long sweep sets.
long scaled(long n) {
    const char* factor = std::getenv("CUEKIT_WRITER_SCALE");
    return factor != nullptr ? n * std::atol(factor) : n;
}

double from_bits(uint64_t bits) { return std::bit_cast<double>(bits); }

std::string describe(double v) {
    char text[96];
    std::snprintf(text, sizeof text, "bits 0x%016" PRIx64 " (%a)", std::bit_cast<uint64_t>(v), v);
    return text;
}

std::string printf_text(const char* format, double v) {
    char text[400];
    int n = std::snprintf(text, sizeof text, format, v);
    return std::string(text, static_cast<std::size_t>(n));
}

std::string printf_int(int32_t v) {
    char text[32];
    int n = std::snprintf(text, sizeof text, "%d", v);
    return std::string(text, static_cast<std::size_t>(n));
}

std::string printf_entry(const script_entry& e) {
    char text[2048];
    int n = std::snprintf(text, sizeof text, line_format, e.kind, e.time, e.d, e.x, e.y, e.angle, e.zx, e.zy, e.flag);
    return std::string(text, static_cast<std::size_t>(n));
}

// Runs a formatter into a buffer of exactly `room` bytes followed by a guard,
// and returns its text; a write past its own text, or past the room the
// header promises, comes back as a message instead.
template <typename Format>
std::string formatted(std::size_t room, Format format) {
    constexpr std::size_t guard = 32;
    std::vector<char> buffer(room + guard, '#');
    char* end = format(buffer.data());
    std::size_t length = static_cast<std::size_t>(end - buffer.data());
    if (length > room) return "<text of " + std::to_string(length) + " bytes, more than the " + std::to_string(room) + " promised>";
    for (std::size_t i = length; i < buffer.size(); ++i) {
        if (buffer[i] != '#') return "<wrote past its text at offset " + std::to_string(i) + ": " + std::string(buffer.data(), length) + ">";
    }
    return std::string(buffer.data(), length);
}

std::string our_real(double v) {
    return formatted(cuekit::max_real_text, [v](char* p) { return cuekit::format_real(p, v); });
}

std::string our_int(int32_t v) {
    return formatted(cuekit::max_int_text, [v](char* p) { return cuekit::format_int(p, v); });
}

std::string our_entry(const script_entry& e) {
    return formatted(cuekit::max_entry_line, [&e](char* p) { return cuekit::format_entry(p, e); });
}

// Compares many values with printf, reporting the first few mismatches in
// full and the count of all of them.
class real_check {
public:
    ~real_check() { EXPECT_EQ(failures_, 0) << "values differing from printf, of " << checked_; }

    void operator()(double v) {
        ++checked_;
        std::string want = printf_text("%f", v);
        std::string got = our_real(v);
        if (got == want) return;
        if (++failures_ <= 10) ADD_FAILURE() << describe(v) << "\n  printf: " << want << "\n  ours:   " << got;
    }

    // The value, its negation and a few neighbours on either side.
    void around(double v, int steps = 2) {
        for (double sign : {1.0, -1.0}) {
            double up = sign * v;
            double down = up;
            (*this)(up);
            for (int i = 0; i < steps; ++i) {
                up = std::nextafter(up, INFINITY);
                down = std::nextafter(down, -INFINITY);
                (*this)(up);
                (*this)(down);
            }
        }
    }

private:
    long checked_ = 0;
    long failures_ = 0;
};

double parse(const char* text) { return std::strtod(text, nullptr); }

TEST(FormatReal, PrintsWhatPrintfPrintsForKnownValues) {
    struct row {
        double value;
        const char* text;
    };
    const row rows[] = {
        {0.0, "0.000000"},
        {-0.0, "-0.000000"},
        {-0.0000004, "-0.000000"},
        {-0.7853982, "-0.785398"},
        {0.3, "0.300000"},
        {0.0078125, "0.007812"},   // exactly half a millionth above 0.007812: stays even
        {0.0234375, "0.023438"},   // exactly half above 0.023437: goes up to even
        {0.0000005, "0.000000"},   // the double lies just below the half
        {0.9999995, "1.000000"},   // carries into the whole part
        {-9.9999996, "-10.000000"},
        {1234.5, "1234.500000"},
        {1e20, "100000000000000000000.000000"},
        {18446744073709551616.0, "18446744073709551616.000000"},  // 2^64
        {DBL_TRUE_MIN, "0.000000"},
        {-DBL_TRUE_MIN, "-0.000000"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
        {from_bits(0x7ff8000000000000), "nan"},
        {from_bits(0xfff8000000000000), "-nan"},
        {from_bits(0x7ff0000000000001), "nan"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(our_real(r.value), r.text) << describe(r.value);
        EXPECT_EQ(printf_text("%f", r.value), r.text) << describe(r.value) << " (the C library itself)";
    }
    std::string max = our_real(-DBL_MAX);
    EXPECT_EQ(max.size(), cuekit::max_real_text);
    EXPECT_EQ(max, printf_text("%f", -DBL_MAX));
}

TEST(FormatReal, MatchesPrintfOnCraftedValues) {
    real_check check;
    for (uint64_t bits : {
             uint64_t{0x0000000000000000}, uint64_t{0x0000000000000001}, uint64_t{0x000fffffffffffff},
             uint64_t{0x0010000000000000}, uint64_t{0x7fefffffffffffff}, uint64_t{0x7ff0000000000000},
             uint64_t{0x7ff0000000000001}, uint64_t{0x7ff4000000000000}, uint64_t{0x7ff8000000000000},
             uint64_t{0x7ff8000000000001}, uint64_t{0x7fffffffffffffff}, uint64_t{0x7ff0deadbeef0000},
         }) {
        check(from_bits(bits));
        check(from_bits(bits | uint64_t{1} << 63));
    }
    // Every power of two passes each bound between the formatter's cases.
    for (int k = -1074; k <= 1023; ++k) check.around(std::ldexp(1.0, k));
    for (int k = -30; k <= 308; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", k);
        check.around(parse(text));
    }
    // Just below a whole number: the millionths round up to a million.
    for (const char* text : {"0.9999995", "1.9999995", "9.9999995", "99.9999995", "255.9999995", "999.9999995",
                             "99999.9999995", "9999999.9999995", "999999999.9999995", "4294967295.9999995"}) {
        check.around(parse(text), 4);
    }
    // The whole part's last digit goes out with the point and the decimals in
    // one word, stored to end where the text ends: whole parts of every
    // length and last digit, either side of the sign, with decimals at their
    // ends and next to ties.
    std::vector<double> wholes;
    for (int w = 0; w <= 120; ++w) wholes.push_back(w);
    for (double power = 1e3; power < 2e19; power *= 10)
        for (double w : {power - 1, power, power + 1, power + 7}) wholes.push_back(w);
    for (double w : wholes) {
        for (double fraction : {0.0, 0.000001, 0.0000005, 0.4999995, 0.5, 0.999999, 0.9999994, 0.9999995}) {
            check.around(w + fraction, 2);
            check.around(-(w + fraction), 2);
        }
    }
    // Half a millionth times powers of two: near ties at every scale.
    for (int k = -20; k <= 70; ++k) check.around(std::ldexp(0.5e-6, k));
    // Integers around 2^53, 2^63 and 2^64 and the largest values of the 64-bit path.
    for (double v : {9007199254740992.0, 9223372036854775808.0, 18446744073709551616.0, 18446744073709549568.0,
                     4503599627370496.0, 4503599627370495.5}) {
        check.around(v, 8);
    }
}

// A double is exactly halfway between two millionths only when it is an odd
// multiple of 1/128: (2n + 1) / (2 * 10^6) = odd / 2^7 once the 5^6 cancels.
TEST(FormatReal, TiesRoundToEvenAndNeighboursDoNot) {
    real_check check;
    for (int64_t j = 1; j < 128 * 2000; j += 2) check.around(static_cast<double>(j) / 128, 1);
    std::mt19937_64 rng(20240611);
    for (long i = 0; i < scaled(20000); ++i) {
        int bits = 1 + static_cast<int>(rng() % 53);
        uint64_t odd = (rng() >> (64 - bits)) | 1;
        check.around(std::ldexp(static_cast<double>(odd), -7), 1);
    }
}

TEST(FormatReal, MatchesPrintfNextToRoundingBoundaries) {
    real_check check;
    std::mt19937_64 rng(7);
    char text[64];
    for (long i = 0; i < scaled(100000); ++i) {
        // The double nearest to (n + 1/2) millionths, for n of every length.
        uint64_t n = rng() >> (rng() % 64);
        std::snprintf(text, sizeof text, "%" PRIu64 ".%06" PRIu64 "5", n / 1000000, n % 1000000);
        check.around(parse(text), 1);
    }
}

// Below 1000 the six decimals come from one multiply in floating point,
// trusted only where its product lies more than a margin of 2^-20 millionths
// from a half, and only where the rounding does not carry into the whole
// part. Values at every distance from a half around that margin, whole parts
// of every length, and the carries.
TEST(FormatReal, MatchesPrintfAroundTheMarginsOfTheFloatingPointRounding) {
    real_check check;
    std::mt19937_64 rng(8);
    for (long i = 0; i < scaled(20000); ++i) {
        // A whole part of 0 to 3 digits, each length as likely.
        static constexpr uint64_t wholes[] = {1, 10, 100, 1000};
        uint64_t n = rng() % (wholes[i % 4] * 1000000);
        int k = 16 + static_cast<int>(rng() % 32);
        long double d = std::ldexp((rng() & 1) != 0 ? 1.0L : -1.0L, -k);
        check.around(static_cast<double>((n + 0.5L + d) / 1e6L), 2);
    }
    // Decimals that round up to a million, for every whole part: a carry the
    // floating-point way leaves to the exact one.
    for (int w = 0; w < 1000; ++w) {
        for (double fraction : {0.9999995, 0.9999996, 0.99999951, 0.99999999}) check.around(w + fraction, 1);
    }
    for (double v : {999.9999994, 999.9999996, 1000.0}) check.around(v, 3);
}

// The floating-point rounding itself: it declines what it cannot vouch for,
// and what it takes is what printf prints.
TEST(NearestMillionths, TakesOrdinaryValuesAndDeclinesTiesCarriesAndLargeOnes) {
    struct row {
        double value;
        bool taken;
        uint32_t whole, micros;
    };
    const row rows[] = {
        {0.0, true, 0, 0},
        {DBL_TRUE_MIN, true, 0, 0},
        {0.3, true, 0, 300000},
        {0.0000004, true, 0, 0},
        {0.0000006, true, 0, 1},
        {169.884819, true, 169, 884819},
        {999.9999994, true, 999, 999999},
        {0.0078125, false, 0, 0},     // a tie
        {0.0000005, false, 0, 0},     // within 2^-24 of a tie
        {0.9999996, false, 0, 0},     // carries into the whole part
        {999.9999996, false, 0, 0},   // carries to 1000
        {1000.0, false, 0, 0},
        {INFINITY, false, 0, 0},
        {from_bits(0x7ff8000000000000), false, 0, 0},
    };
    for (const row& r : rows) {
        cuekit::detail::whole_and_micros v{12345, 67890};
        bool taken = cuekit::detail::nearest_millionths(r.value, v);
        EXPECT_EQ(taken, r.taken) << describe(r.value);
        if (taken && r.taken) {
            EXPECT_EQ(v.whole, r.whole) << describe(r.value);
            EXPECT_EQ(v.micros, r.micros) << describe(r.value);
        }
    }
    std::mt19937_64 rng(9);
    long failures = 0;
    for (long i = 0; i < scaled(200000); ++i) {
        double value = std::ldexp(static_cast<double>(rng() >> 11), -53) * std::ldexp(1.0, static_cast<int>(rng() % 11));
        cuekit::detail::whole_and_micros v;
        if (!cuekit::detail::nearest_millionths(value, v)) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%" PRIu32 ".%06" PRIu32, v.whole, v.micros);
        std::string want = printf_text("%f", value);
        if (want != text && ++failures <= 10) ADD_FAILURE() << describe(value) << ": printf " << want << ", taken as " << text;
    }
    EXPECT_EQ(failures, 0);
}

TEST(FormatReal, MatchesPrintfOnRandomBitPatterns) {
    real_check check;
    std::mt19937_64 rng(1);
    for (long i = 0; i < scaled(200000); ++i) check(from_bits(rng()));
}

TEST(FormatReal, MatchesPrintfOnRandomValuesOfTheUsualRanges) {
    real_check check;
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<double> angle(-10.0, 10.0);
    std::uniform_real_distribution<double> wide(-1e6, 1e6);
    char text[64];
    for (long i = 0; i < scaled(250000); ++i) {
        // Any mantissa at every exponent from well below a millionth to 2^64.
        uint64_t bits = rng();
        uint64_t biased = 1075 - 80 + (bits >> 52) % 92;
        check(from_bits((bits & 0x800fffffffffffff) | biased << 52));
        check(angle(rng));
        check(wide(rng));
        // Six-decimal text, read back: what a script written by the suite holds.
        std::snprintf(text, sizeof text, "%s%" PRIu64 ".%06" PRIu64, (rng() & 1) != 0 ? "-" : "", rng() % 100000,
                      rng() % 1000000);
        check(parse(text));
    }
}

TEST(FormatInt, PrintsWhatPrintfPrints) {
    struct row {
        int32_t value;
        const char* text;
    };
    const row rows[] = {
        {0, "0"},
        {7, "7"},
        {-1, "-1"},
        {10, "10"},
        {-99, "-99"},
        {100, "100"},
        {2147483647, "2147483647"},
        {std::numeric_limits<int32_t>::min(), "-2147483648"},
        {-2147483647, "-2147483647"},
    };
    for (const row& r : rows) EXPECT_EQ(our_int(r.value), r.text);
    for (int64_t power = 1; power <= 1000000000; power *= 10) {
        for (int64_t v : {power - 1, power, power + 1, -power + 1, -power, -power - 1}) {
            EXPECT_EQ(our_int(static_cast<int32_t>(v)), printf_int(static_cast<int32_t>(v)));
        }
    }
}

TEST(FormatInt, MatchesPrintfOnRandomValues) {
    std::mt19937_64 rng(3);
    long failures = 0;
    for (long i = 0; i < scaled(1000000); ++i) {
        uint64_t r = rng();
        // Every second value is short, so every digit count comes up often.
        uint32_t bits = (i & 1) != 0 ? static_cast<uint32_t>(r) >> (r >> 59) : static_cast<uint32_t>(r);
        int32_t v = static_cast<int32_t>(bits);
        std::string want = printf_int(v);
        std::string got = our_int(v);
        if (got != want && ++failures <= 10) ADD_FAILURE() << v << ": printf " << want << ", ours " << got;
    }
    EXPECT_EQ(failures, 0);
}

double random_real(std::mt19937_64& rng) {
    uint64_t r = rng();
    switch (r % 8) {
    case 0: return from_bits(rng());
    case 1: return std::ldexp(static_cast<double>(rng() >> 11), -static_cast<int>(r >> 58) - 53);
    case 2: return static_cast<double>(static_cast<int64_t>(rng())) / 1024;
    case 3: return (r & 256) != 0 ? -0.0 : 0.0;
    case 4: return static_cast<double>(static_cast<int64_t>(rng() % 2000001) - 1000000) / 128;
    default: return std::uniform_real_distribution<double>(-4.0, 4.0)(rng);
    }
}

int32_t random_int(std::mt19937_64& rng) {
    uint64_t r = rng();
    return static_cast<int32_t>(static_cast<uint32_t>(r) >> (r >> 59));
}

TEST(FormatEntry, MatchesPrintfOfTheWholeLine) {
    script_entry example{1, 250, 40, 35, -35, -0.7853982, 0.3, 0.31, 1};
    EXPECT_EQ(our_entry(example), "1 250 40 35 -35 -0.785398 0.300000 0.310000 1\n");

    int32_t low = std::numeric_limits<int32_t>::min();
    script_entry longest{low, low, low, low, low, -DBL_MAX, -DBL_MAX, -DBL_MAX, low};
    std::string line = our_entry(longest);
    EXPECT_EQ(line.size(), cuekit::max_entry_line);
    EXPECT_EQ(line, printf_entry(longest));

    std::mt19937_64 rng(4);
    long failures = 0;
    for (long i = 0; i < scaled(100000); ++i) {
        script_entry e{random_int(rng), random_int(rng), random_int(rng), random_int(rng), random_int(rng),
                       random_real(rng), random_real(rng), random_real(rng), random_int(rng)};
        std::string want = printf_entry(e);
        std::string got = our_entry(e);
        if (got != want && ++failures <= 10) {
            ADD_FAILURE() << "angle " << describe(e.angle) << ", zx " << describe(e.zx) << ", zy " << describe(e.zy)
                          << "\n  printf: " << want << "  ours:   " << got;
        }
    }
    EXPECT_EQ(failures, 0);
}

// Counts lines that differ from printf's, printing the first few in full.
class entry_check {
public:
    ~entry_check() { EXPECT_EQ(failures_, 0) << "lines differing from printf, of " << checked_; }

    void operator()(const script_entry& e) {
        ++checked_;
        std::string want = printf_entry(e);
        std::string got = our_entry(e);
        if (got == want) return;
        if (++failures_ <= 10) {
            ADD_FAILURE() << "angle " << describe(e.angle) << ", zx " << describe(e.zx) << ", zy " << describe(e.zy)
                          << "\n  printf: " << want << "  ours:   " << got;
        }
    }

private:
    long checked_ = 0;
    long failures_ = 0;
};

// A line of a script as the suite writes it.
constexpr script_entry typical_entry{11, 28714, 66229, -46, 43, -169.884819, 0.284861, 0.285855, 1};

int32_t script_entry::*const int_fields[] = {&script_entry::kind, &script_entry::time, &script_entry::d,
                                             &script_entry::x,    &script_entry::y,    &script_entry::flag};
double script_entry::*const real_fields[] = {&script_entry::angle, &script_entry::zx, &script_entry::zy};

// Within a line each field is written by its own case for short values and
// its texts are stored a word at a time, the next field overwriting what a
// store left past the text. Each field goes through the bounds of those
// cases, in its place, next to the others' usual values.
TEST(FormatEntry, MatchesPrintfForEveryFieldAcrossItsCases) {
    std::vector<int32_t> ints = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                 -2147483647};
    for (int v = -1100; v <= 1100; ++v) ints.push_back(v);
    // Groups of three that are all zeros, or that have a leading group of one.
    for (int v : {2000, 10000, 40000, 100000, 100999, 101000, 999000}) {
        ints.push_back(v);
        ints.push_back(-v);
    }
    for (int64_t power = 10000; power <= 1000000000; power *= 10) {
        for (int64_t v : {power - 1, power, power + 1}) {
            ints.push_back(static_cast<int32_t>(v));
            ints.push_back(static_cast<int32_t>(-v));
        }
    }
    std::vector<double> reals = {0.0, -0.0, DBL_TRUE_MIN, DBL_MAX, INFINITY, from_bits(0x7ff8000000000000),
                                 std::ldexp(1.0, -12), std::ldexp(1.0, 52), 4503599627370495.5};
    for (double v : {std::ldexp(1.0, -12), std::ldexp(1.0, 52)}) {
        reals.push_back(std::nextafter(v, 0.0));
        reals.push_back(std::nextafter(v, INFINITY));
    }
    for (double whole : {0.0, 1.0, 9.0, 10.0, 99.0, 100.0, 998.0, 999.0, 1000.0, 1001.0, 123456.0}) {
        for (double fraction : {0.0, 0.000001, 0.0000005, 0.284861, 0.4999995, 0.999999, 0.9999994, 0.9999995,
                                0.9999996}) {
            reals.push_back(whole + fraction);
        }
    }
    std::size_t count = reals.size();
    for (std::size_t i = 0; i < count; ++i) reals.push_back(-reals[i]);

    entry_check check;
    for (int32_t script_entry::*field : int_fields) {
        for (int32_t v : ints) {
            script_entry e = typical_entry;
            e.*field = v;
            check(e);
        }
    }
    for (double script_entry::*field : real_fields) {
        for (double v : reals) {
            script_entry e = typical_entry;
            e.*field = v;
            check(e);
        }
    }
}

// An integer of 1 to 10 digits, either sign, each length as likely.
int32_t any_length_int(std::mt19937_64& rng) {
    static constexpr uint64_t powers[] = {10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
                                          10000000000};
    uint64_t r = rng();
    auto v = static_cast<uint32_t>(rng() % powers[r % 10]);  // ten digits wrap to any 32-bit value
    return static_cast<int32_t>((r & 16) != 0 ? 0u - v : v);
}

// A real of the kind scripts hold: six decimals and a whole part of 0 to 4
// digits, read back from its text, or any double of that range.
double usual_real(std::mt19937_64& rng) {
    static constexpr uint64_t powers[] = {1, 10, 100, 1000, 10000};
    uint64_t r = rng();
    if ((r & 3) == 0) return std::uniform_real_distribution<double>(-1100.0, 1100.0)(rng);
    char text[64];
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%06" PRIu64, (r & 4) != 0 ? "-" : "", rng() % powers[(r >> 3) % 5],
                  rng() % 1000000);
    return parse(text);
}

TEST(FormatEntry, MatchesPrintfOnEntriesOfTheUsualRanges) {
    std::mt19937_64 rng(6);
    entry_check check;
    for (long i = 0; i < scaled(100000); ++i) {
        // Mostly what a script holds, every field now and then of any length.
        script_entry e{static_cast<int32_t>(rng() % 12), static_cast<int32_t>(rng() % 100000),
                       static_cast<int32_t>(rng() % 100000), static_cast<int32_t>(rng() % 101) - 50,
                       static_cast<int32_t>(rng() % 101) - 50, usual_real(rng), usual_real(rng), usual_real(rng),
                       static_cast<int32_t>(rng() % 2)};
        uint64_t any = rng();
        for (int f = 0; f < 6; ++f) {
            if ((any >> (4 * f) & 3) == 0) e.*int_fields[f] = any_length_int(rng);
        }
        check(e);
    }
}

std::string read_back(int fd) {
    std::string text;
    char block[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) text.append(block, static_cast<std::size_t>(n));
    return text;
}

TEST(WriteEntry, WritesEachLineAndReturnsItsLength) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    int fd = ::fileno(file);
    std::string expected;
    {
        // A small buffer, so the lines cross many flushes.
        cuekit::output_stream out(fd, 2 * cuekit::max_entry_line);
        std::mt19937_64 rng(5);
        for (int i = 0; i < 3000; ++i) {
            script_entry e{random_int(rng), i, 40, -i, i % 7, random_real(rng), random_real(rng), random_real(rng), 1};
            std::string line = printf_entry(e);
            expected += line;
            ASSERT_EQ(cuekit::write_entry(out, e), static_cast<int>(line.size())) << line;
        }
        ASSERT_TRUE(out.flush());
    }
    EXPECT_EQ(read_back(fd), expected);
    std::fclose(file);
}

TEST(WriteEntry, ReturnsMinusOneOnceTheStreamHasFailed) {
    int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    cuekit::output_stream out(fd, 4096);
    script_entry e{1, 250, 40, 35, -35, -0.7853982, 0.3, 0.31, 1};
    int length = static_cast<int>(printf_entry(e).size());
    int calls = 0;
    while (calls < 1000 && cuekit::write_entry(out, e) == length) ++calls;
    // The first time the buffer has to be written out, the write fails.
    EXPECT_LE(calls, 4096 / length);
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(out.error(), ENOSPC);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(cuekit::write_entry(out, e), -1);
    EXPECT_FALSE(out.flush());
    ::close(fd);
}

}  // namespace
