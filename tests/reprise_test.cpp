// reprise as a process: its copies, its arguments, its failures, scripts
// large and small against the C library and the plain program, and its time
// text against printf.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "write/time_text.h"
#include "process_runner.h"
#include "process_table.h"

namespace {

using namespace cuekit::testing;


// An entry line whose other fields depend on its kind, so that a line put in
// the wrong place or with another entry's fields shows.
std::string L(int kind, int64_t time) {
    // The reals are spelled with exactly six decimals, as the program prints them, so this one
    // helper supplies both input lines and the lines expected back. L(3, 400) gives "3 400 30 9
    // -21 -0.785401 3.250000 0.310003 1".
    char text[160];
    std::snprintf(text, sizeof text, "%d %" PRId64 " %d %d %d -0.%06d %d.250000 0.%06d %d\n", kind, time, 10 * kind,
                  3 * kind, -7 * kind, 785398 + kind, kind, 310000 + kind, kind % 2);
    return text;
}

// 400 bytes hold the longest finite double under %f: a sign, 309 digits, the point and six
// decimals make 317 characters.
std::string printf_real(double v) {
    char text[400];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

// A row reads as name, arguments, standard input, expected standard output, expected error text
// and exit status.
void run_cases(const std::vector<process_case>& cases) { expect_rows("reprise", cases); }

// The rule under test: copy r of an entry gets time - lowest + first + r * period, where the
// period is highest - lowest + 25. In the worked example the times 100, 150 and 400 give a period
// of 325, so the second copy of 150 lands at 150 - 100 + 1000 + 325 = 1375. Results wrap at 32
// bits: 2147483647 + 25 comes out as -2147483624.
TEST(RepriseCopies, TimesMoveAndRepeat) {
    run_cases({
        {"worked example", {"1000", "2"}, L(1, 100) + L(2, 150) + L(3, 400),
         L(1, 1000) + L(2, 1050) + L(3, 1300) + L(1, 1325) + L(2, 1375) + L(3, 1625), "", 0},
        {"input order kept", {"0", "1"}, L(1, 400) + L(2, 100) + L(3, 150), L(1, 300) + L(2, 0) + L(3, 50), "", 0},
        {"one entry has a period of 25", {"10", "3"}, L(4, 500), L(4, 10) + L(4, 35) + L(4, 60), "", 0},
        {"equal times", {"-5", "2"}, L(1, 7) + L(2, 7), L(1, -5) + L(2, -5) + L(1, 20) + L(2, 20), "", 0},
        {"all times negative", {"0", "2"}, L(1, -300) + L(2, -100), L(1, 0) + L(2, 200) + L(1, 225) + L(2, 425), "", 0},
        {"all times above 99999999", {"0", "2"}, L(1, 100000000) + L(2, 100000010),
         L(1, 0) + L(2, 10) + L(1, 35) + L(2, 45), "", 0},
        {"wrap-around of the offset", {"2147483647", "2"}, L(1, 0), L(1, 2147483647) + L(1, -2147483624), "", 0},
        {"time span of the whole 32-bit range", {"0", "2"}, L(1, INT32_MAX) + L(2, INT32_MIN),
         // the span wraps to -1, so the period is 24
         L(1, -1) + L(2, 0) + L(1, 23) + L(2, 24), "", 0},
        {"lowest time last, negative first time", {"-2147483648", "2"}, L(1, 5) + L(2, -5),
         L(1, -2147483638) + L(2, -2147483648) + L(1, -2147483603) + L(2, -2147483613), "", 0},
        {"no copies", {"5", "0"}, L(1, 1) + L(2, 2), "", "", 0},
        {"negative count of copies", {"5", "-3"}, L(1, 1), "", "", 0},
        {"empty input", {"0", "3"}, "", "", "", 0},
        {"white space only", {"0", "3"}, " \n\t\r\n\v\f  \n", "", "", 0},
        {"no entries and a huge count", {"0", "2147483647"}, "\n", "", "", 0},
        {"last line without its line feed", {"0", "2"}, L(1, 3) + "2 9 0 0 0 0 0 0 0",
         L(1, 0) + "2 6 0 0 0 0.000000 0.000000 0.000000 0\n" + L(1, 31) + "2 37 0 0 0 0.000000 0.000000 0.000000 0\n",
         "", 0},
    });
}

// Output is canonical whatever the input's spelling: a leading + or zeros go (0150 is decimal 150,
// not octal), reals get six decimals, and a negative real that rounds to zero keeps its sign.
// Fields are separated by any white space, so an entry may span lines or share one. In the rows
// about the longest text the times are 7, 9 and 8, so the period is 27 and the second copies start
// at 27, 29 and 28.
TEST(RepriseCopies, FieldsComeOutAsTheWriterPrintsThem) {
    run_cases({
        {"non-canonical numbers", {"0", "2"}, "+1 0150 007 -0 +5 1 1e3 0.3000004 +09\n",
         "1 0 7 0 5 1.000000 1000.000000 0.300000 9\n1 25 7 0 5 1.000000 1000.000000 0.300000 9\n", "", 0},
        {"entries not bound to lines", {"100", "1"}, "1 10 2 3\r\n4 5.5 6 7 8 2 20 0 0 0 -0.0000004\t\t0 0\n\n 1",
         "1 100 2 3 4 5.500000 6.000000 7.000000 8\n2 110 0 0 0 -0.000000 0.000000 0.000000 1\n", "", 0},
        {"huge, tiny and special reals", {"0", "2"},
         "3 1 1 1 1 1e20 -1e-320 inf 1\n3 2 1 1 1 -nan -inf 1e300 1\n",
         "3 0 1 1 1 100000000000000000000.000000 -0.000000 inf 1\n"
         "3 1 1 1 1 -nan -inf " + printf_real(1e300) + " 1\n"
         "3 26 1 1 1 100000000000000000000.000000 -0.000000 inf 1\n"
         "3 27 1 1 1 -nan -inf " + printf_real(1e300) + " 1\n",
         "", 0},
        // A text record holds at most 64 bytes, so the first entry is kept as
        // text, the next two as fields, in canonical text and in other text.
        {"lines about the longest kept as text", {"0", "2"},
         "1 7 0 0 0 123456789.123456 123456789.123456 12345.000000 0\n"
         "1 9 0 0 0 123456789.123456 123456789.123456 123456.000000 0\n"
         "-2147483648 8 -2147483648 -2147483648 -2147483648 -123456789.123456 -123456789.123456 -123456789.123456 -2147483648\n"
         "1 +7 0 0 0 123456789.123456 123456789.123456 12345.000000 0\n"
         "1 +9 0 0 0 123456789.123456 123456789.123456 123456.000000 0\n"
         "-2147483648 8 -2147483648 -2147483648 -2147483648 -123456789.1234560 -123456789.123456 -123456789.123456 -2147483648\n",
         "1 0 0 0 0 123456789.123456 123456789.123456 12345.000000 0\n"
         "1 2 0 0 0 123456789.123456 123456789.123456 123456.000000 0\n"
         "-2147483648 1 -2147483648 -2147483648 -2147483648 -123456789.123456 -123456789.123456 -123456789.123456 -2147483648\n"
         "1 0 0 0 0 123456789.123456 123456789.123456 12345.000000 0\n"
         "1 2 0 0 0 123456789.123456 123456789.123456 123456.000000 0\n"
         "-2147483648 1 -2147483648 -2147483648 -2147483648 -123456789.123456 -123456789.123456 -123456789.123456 -2147483648\n"
         "1 27 0 0 0 123456789.123456 123456789.123456 12345.000000 0\n"
         "1 29 0 0 0 123456789.123456 123456789.123456 123456.000000 0\n"
         "-2147483648 28 -2147483648 -2147483648 -2147483648 -123456789.123456 -123456789.123456 -123456789.123456 -2147483648\n"
         "1 27 0 0 0 123456789.123456 123456789.123456 12345.000000 0\n"
         "1 29 0 0 0 123456789.123456 123456789.123456 123456.000000 0\n"
         "-2147483648 28 -2147483648 -2147483648 -2147483648 -123456789.123456 -123456789.123456 -123456789.123456 -2147483648\n",
         "", 0},
        {"extreme integers", {"0", "1"}, "-2147483648 5 2147483647 -2147483648 0 0 0 0 -2147483648\n",
         "-2147483648 0 2147483647 -2147483648 0 0.000000 0.000000 0.000000 -2147483648\n", "", 0},
    });
}

// Odd arguments are reported on standard error but still used, and the exit status stays 0. The
// leading number counts and the rest is dropped, so " +12abc" is 12 and "2.9" is 2. Messages about
// extra arguments come before those about the time and the count.
TEST(RepriseArguments, Conversion) {
    run_cases({
        {"arguments read as atoi reads them", {" +12abc", "2.9", "extra", "ignored"}, L(1, 40),
         L(1, 12) + L(1, 37),
         "reprise: ignoring extra argument 'extra': scripts are read from standard input\n"
         "reprise: ignoring extra argument 'ignored': scripts are read from standard input\n"
         "reprise: <time> ' +12abc' is not a number; read as 12\n"
         "reprise: <num> '2.9' is not a number; read as 2\n", 0},
        {"arguments without digits give 0", {"x", "1"}, L(1, 40), L(1, 0), "reprise: <time> 'x' is not a number; read as 0\n", 0},
        {"the 32-bit extremes are in range", {"-2147483648", "1"}, L(1, 1), L(1, INT32_MIN), "", 0},
    });
}

// Input that stops reading as entries gives exit status 1, yet the complete entries before it are
// still written in all their copies. The message quotes the input from the point where the field
// failed, so a changed scanner must keep that position as well as the line, entry and field.
TEST(RepriseInputFailures, EntriesBeforeTheFailureAreRepeated) {
    // Only these two entries count towards the period: 200 - 100 + 25 = 125, so the time 300 of
    // the broken third entry has no effect on the output.
    std::string two = L(1, 100) + L(2, 200);
    std::string two_copies = L(1, 0) + L(2, 100) + L(1, 125) + L(2, 225);
    run_cases({
        {"malformed third entry", {"0", "2"}, two + "3 300 .5 0 0 1 1 1 1\n", two_copies,
         "reprise: line 3: entry 3: field d: expected an integer, found \".5 0 0 1 1 1 1\"\n", 1},
        {"third entry cut short by the end of input", {"0", "2"}, two + "3 300 1", two_copies,
         "reprise: line 3: entry 3 ends after 3 of 9 fields\n", 1},
        {"a word after the last entry", {"0", "2"}, two + "end\n", two_copies,
         "reprise: line 3: entry 3: field kind: expected an integer, found \"end\"\n", 1},
        {"malformed first entry", {"0", "2"}, "1 2 3 4 5 6 7 x 9\n", "",
         "reprise: line 1: entry 1: field zy: expected a real, found \"x 9\"\n", 1},
        {"integer out of range", {"0", "1"}, L(1, 5) + "1 2147483648 0 0 0 0 0 0 0\n", L(1, 0),
         "reprise: line 2: entry 2: field time: integer out of range, found \"2147483648\"\n", 1},
    });
}

// Writes rows of random entries in varied text, and what the program must
// write for them: the C library's own formatting of the values read.
struct random_script {
    std::string text;
    // The time is the one field that differs between copies, so it is kept apart from the text
    // around it. 64 bits let the difference of two 32-bit times be taken without overflow.
    std::vector<int64_t> times;
    std::vector<std::string> heads, tails;  // printf's text before and after each time
};

// Each entry is recorded twice from the same values: in varied spelling as input, and as the
// canonical text that printf gives for it. Both must be built from the same variables, or the
// comparison no longer tests the program.
random_script make_random_script(std::mt19937_64& rng, std::size_t count) {
    random_script s;
    // Gives 0 to n - 1; n must not be 0.
    auto pick = [&](uint64_t n) { return static_cast<uint64_t>(rng() % n); };
    // Mixes small values, the whole 32-bit range and values from -100000 to 100000, so that short,
    // long and negative numbers all turn up often.
    auto any_int = [&]() -> int32_t {
        switch (pick(3)) {
            case 0: return static_cast<int32_t>(pick(100));
            case 1: return static_cast<int32_t>(static_cast<uint32_t>(rng()));
            default: return static_cast<int32_t>(pick(200001)) - 100000;
        }
    };
    // Raw bit patterns bring in huge and tiny magnitudes, infinities and NaNs; the other cases
    // give everyday sizes.
    auto any_real = [&]() -> double {
        switch (pick(4)) {
            case 0: {
                uint64_t bits = rng();
                double v;
                std::memcpy(&v, &bits, sizeof v);
                return v;
            }
            // Division by 997 mostly gives values that six decimals cannot hold, which leads to
            // the 17-digit spelling below.
            case 1: return static_cast<double>(static_cast<int64_t>(rng() % 2000001) - 1000000) / 997.0;
            // Thousandths read back exactly from six decimals, so these keep the short spelling in
            // entries that are not messy.
            case 2: return static_cast<double>(pick(1000)) / 1000.0;
            // Magnitudes stay below 0.001, and those under half a millionth print as -0.000000. A
            // pick of 0 gives negative zero, whose sign must survive too.
            default: return -static_cast<double>(pick(1000000)) * 1e-9;
        }
    };
    const char* blanks[] = {" ", "  ", "\t", "\n", " \r\n", "\v\f "};
    for (std::size_t i = 0; i < count; ++i) {
        int32_t kind = any_int(), d = any_int(), x = any_int(), y = any_int(), flag = any_int();
        // Three times in four the time lies within 0 to 99999; otherwise it may be anything in 32
        // bits, which makes the span of the script large enough to wrap.
        int32_t time = pick(4) == 0 ? any_int() : static_cast<int32_t>(pick(100000));
        double reals[3] = {any_real(), any_real(), any_real()};
        bool messy = pick(3) == 0;
        char field[400];
        auto put_int = [&](int32_t v, bool last) {
            // Only non-negative values get a prefix, because "+-5" or "00-5" would not read as an
            // integer. Neither prefix changes the value.
            if (messy && v >= 0 && pick(3) == 0) s.text += pick(2) ? "+" : "00";
            std::snprintf(field, sizeof field, "%d", v);
            s.text += field;
            // The last field ends in a line feed even in a messy entry, while the blanks between
            // fields may themselves contain line feeds.
            s.text += last ? "\n" : messy ? blanks[pick(6)] : " ";
        };
        auto put_real = [&](double v) {
            // 17 significant digits are enough to read back the same double. The test below is
            // written as a negated equality so that a NaN, which equals nothing, also takes the
            // %.17g branch.
            std::snprintf(field, sizeof field, messy ? "%.17g" : "%.6f", v);
            // Six decimals do not always read back as the same double; keep
            // the exact text then.
            if (!messy && !(std::strtod(field, nullptr) == v)) std::snprintf(field, sizeof field, "%.17g", v);
            s.text += field;
            s.text += messy ? blanks[pick(6)] : " ";
        };
        put_int(kind, false);
        put_int(time, false);
        put_int(d, false);
        put_int(x, false);
        put_int(y, false);
        for (double r : reals) put_real(r);
        put_int(flag, true);

        // The tail needs at most 1003 characters: three reals of 317, four integers of 11, and
        // eight separators. A smaller buffer would cut off the line feed of an entry with huge
        // reals.
        char head[32], tail[1100];
        std::snprintf(head, sizeof head, "%d ", kind);
        std::snprintf(tail, sizeof tail, " %d %d %d %f %f %f %d\n", d, x, y, reals[0], reals[1], reals[2], flag);
        s.times.push_back(time);
        s.heads.push_back(head);
        s.tails.push_back(tail);
    }
    return s;
}

// An independent statement of the rule for times, worked in 64 bits. Zero or negative copies give
// an empty text.
std::string expected_copies(const random_script& s, int32_t first_time, int32_t copies) {
    std::string out;
    // An empty range has no smallest element to dereference below.
    if (s.times.empty()) return out;
    int64_t lowest = *std::min_element(s.times.begin(), s.times.end());
    int64_t highest = *std::max_element(s.times.begin(), s.times.end());
    for (int32_t r = 0; r < copies; ++r) {
        for (std::size_t i = 0; i < s.times.size(); ++i) {
            // The sum is exact in 64 bits and only then cut to its low 32, which gives the wrapped
            // time. With times 2147483647 and -2147483648 and a first time of 0, the first entry
            // gets 4294967295, which becomes -1.
            uint64_t wide = static_cast<uint64_t>(s.times[i] - lowest + first_time + r * (highest - lowest + 25));
            int32_t time = static_cast<int32_t>(static_cast<uint32_t>(wide));
            out += s.heads[i] + std::to_string(time) + s.tails[i];
        }
    }
    return out;
}

// The counts 1023 and 1024 lie on either side of the limit below which the plain program is
// defined; here the expected text is computed instead, so larger scripts can be checked too.
TEST(RepriseLargeScripts, RandomScriptsAgainstTheCLibrary) {
    std::mt19937_64 rng(20240607);
    for (std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{1023}, std::size_t{1024}, std::size_t{5000}}) {
        random_script s = make_random_script(rng, count);
        int32_t first_time = static_cast<int32_t>(static_cast<uint32_t>(rng()));
        SCOPED_TRACE(testing::Message() << count << " entries, first time " << first_time);
        run_options options;
        options.stdin_text = s.text;
        run_result r = run_program(program_path("reprise"), {std::to_string(first_time), "3"}, options);
        ASSERT_EQ(r.status, 0) << describe(r) << "\n--- input ---\n" << s.text.substr(0, 4000);
        std::string expected = expected_copies(s, first_time, 3);
        if (r.out != expected) {
            std::size_t at = 0;
            while (at < r.out.size() && at < expected.size() && r.out[at] == expected[at]) ++at;
            // Searching from the byte before the difference finds the start of its line even when
            // the difference is at a line feed. Both texts agree up to that point, so the offset
            // is valid in either one.
            std::size_t from = expected.rfind('\n', at == 0 ? 0 : at - 1);
            from = from == std::string::npos ? 0 : from + 1;
            FAIL() << "first difference at byte " << at << "\nexpected: " << expected.substr(from, 400)
                   << "\nactual:   " << r.out.substr(from, 400);
        }
    }
}

TEST(RepriseLargeScripts, AMillionEntriesGoThrough) {
    const int count = 1000000;
    std::string in;
    // The longest line here has 49 bytes, such as the one for kind 6 and time 999999, so the text
    // grows without reallocation.
    in.reserve(static_cast<std::size_t>(count) * 50);
    for (int i = 0; i < count; ++i) in += L(i % 7, i);
    run_options options;
    options.stdin_text = in;
    options.timeout_seconds = 300;
    run_result r = run_program(program_path("reprise"), {"0", "2"}, options);
    ASSERT_EQ(r.status, 0) << describe(r);
    ASSERT_EQ(r.err, "") << describe(r);
    // The times start at 0 already, so the first copy is the input itself.
    ASSERT_GE(r.out.size(), in.size());
    // A plain comparison inside EXPECT_TRUE keeps a failure from printing both texts, which run to
    // tens of megabytes.
    EXPECT_TRUE(r.out.compare(0, in.size(), in) == 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2 * count);
    std::string second = r.out.substr(in.size());
    // 999999 + 25 = 1000024, so the second copy runs from 1000024 to 2000023.
    const int period = count - 1 + 25;
    EXPECT_EQ(second.substr(0, L(0, period).size()), L(0, period));
    std::string last = L((count - 1) % 7, count - 1 + period);
    // Without this check the subtraction in the next line could wrap around on a short output.
    ASSERT_GE(second.size(), last.size());
    EXPECT_EQ(second.substr(second.size() - last.size()), last);
}

// Scripts on which the plain C-library program is defined (fewer than 1024
// entries, times within 0 to 99999999, no time beyond the 32-bit range, every
// number within its field's range), in varied text and sometimes ending in text
// that does not read as an entry: its output is the oracle for ours.
std::string plain_program_script(std::mt19937_64& rng, std::size_t count) {
    auto pick = [&](uint64_t n) { return static_cast<uint64_t>(rng() % n); };
    const char* blanks[] = {" ", "\t", "\n", "\r\n", "  \v", "\f"};
    // Spellings that strtod accepts, including hexadecimal, infinities, NaNs and a subnormal. None
    // of them needs an expected value here, since the plain program supplies it.
    const char* reals[] = {"0", "-0", "1", "0.3000004", "-0.0000004", "1e3", "2.5E-3", "+7.", ".5", "-123456.789",
                           "1e20", "inf", "-inf", "nan", "-nan", "0x1p-3", "4.9e-324", "1e308", "0.0078125"};
    // The first three endings leave a script that reads to its end; the other five break off
    // inside an entry or hold a field that does not read.
    const char* endings[] = {"", "", "\n", "x\n", "1 2 3", "1 2 .5 4 5 6 7 8 9\n", "1 2 3 4 5 6 7 8 -\n", "+"};
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        bool messy = pick(4) == 0;
        auto blank = [&] { return messy ? blanks[pick(6)] : " "; };
        // Both bounds are included. A prefix goes only on non-negative values and leaves the
        // number unchanged.
        auto integer = [&](int64_t low, int64_t high) {
            int64_t v = low + static_cast<int64_t>(pick(static_cast<uint64_t>(high - low + 1)));
            std::string s = std::to_string(v);
            if (messy && v >= 0 && pick(3) == 0) s = (pick(2) ? "+" : "0") + s;
            return s;
        };
        text += integer(0, 12) + blank() + integer(0, 99999999) + blank();
        for (int f = 0; f < 3; ++f) text += integer(-100000, 100000) + blank();
        for (int f = 0; f < 3; ++f) {
            if (messy) {
                text += reals[pick(sizeof reals / sizeof *reals)];
            } else {
                char real[32];
                // Values lie within -976.5625 and 976.5625. Six decimals may round them, which
                // does no harm because both programs read the same text.
                std::snprintf(real, sizeof real, "%f", static_cast<double>(static_cast<int64_t>(pick(2000001)) - 1000000) / 1024);
                text += real;
            }
            text += blank();
        }
        text += integer(0, 1) + "\n";
    }
    return text + endings[pick(sizeof endings / sizeof *endings)];
}

TEST(ReprisePlainProgram, SameOutputWhereItIsDefined) {
    std::string baseline = cuekit::testing::baseline_path("reprise");
    // A missing plain program fails the test rather than skipping it, since there would be nothing
    // to compare with.
    ASSERT_EQ(access(baseline.c_str(), X_OK), 0) << "no plain program at " << baseline;
    std::mt19937_64 rng(4242);
    for (int round = 0; round < 40; ++round) {
        // The first two rounds fix the extremes, an empty script and the 1023 entries that are the
        // most the plain program takes; the rest have 0 to 299.
        std::size_t count = round == 0 ? 0 : round == 1 ? 1023 : static_cast<std::size_t>(rng() % 300);
        std::string script = plain_program_script(rng, count);
        // First times span -1000000 to 1000000 and counts -1 to 4. The largest possible time is
        // 1000000 + 99999999 + 3 * 100000024 = 401000071, well inside the 32-bit range the plain
        // program needs.
        std::vector<std::string> args = {std::to_string(static_cast<int64_t>(rng() % 2000001) - 1000000),
                                         std::to_string(static_cast<int64_t>(rng() % 6) - 1)};
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << count << " entries, arguments " << args[0]
                                        << " " << args[1]);
        run_options options;
        options.stdin_text = script;
        run_result plain = run_program(baseline, args, options);
        run_result ours = run_program(program_path("reprise"), args, options);
        ASSERT_EQ(plain.status, 0) << describe(plain);
        // Status 1 is legitimate here: it is what a script with an unreadable ending gives, and
        // the output must still match.
        ASSERT_TRUE(ours.status == 0 || ours.status == 1) << describe(ours);
        if (ours.out != plain.out) {
            std::size_t at = 0;
            while (at < ours.out.size() && at < plain.out.size() && ours.out[at] == plain.out[at]) ++at;
            std::size_t from = at == 0 ? 0 : plain.out.rfind('\n', at - 1);
            from = from == std::string::npos ? 0 : from + 1;
            FAIL() << "first difference at byte " << at << "\nplain: " << plain.out.substr(from, 300)
                   << "\nours:  " << ours.out.substr(from, 300) << "\n--- input ---\n" << script;
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer by a macro, while Clang can be asked through __has_feature.
#define CUEKIT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The query sits in an #if of its own because a preprocessor without __has_feature could not parse
// the call, even behind a defined() test on the same line.
#define CUEKIT_UNDER_ASAN 1
#endif
#endif

TEST(RepriseLargeScripts, RunningOutOfMemoryIsReported) {
#ifdef CUEKIT_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address space limit";
#else
    std::string in;
    // About 48 million bytes of text, against a limit of 40000 KiB, or about 41 million bytes, for
    // the whole address space.
    for (int i = 0; i < 1000000; ++i) in += L(i % 7, i);
    run_options options;
    options.stdin_text = in;
    // Room for the program and its buffers, not for the script.
    std::string command = "ulimit -v 40000 && exec " + program_path("reprise") + " 0 1";
    // The limit is set in a child shell, so the test process keeps its own memory. exec then
    // replaces that shell, which makes the status and error text those of the program itself.
    run_result r = run_program("/bin/sh", {"-c", command}, options);
    EXPECT_EQ(r.status, 1) << describe(r);
    // No line can be written before the last entry is read, since that one may hold the lowest
    // time; a failure while reading must therefore leave the output empty.
    EXPECT_TRUE(r.out.empty()) << describe(r);
    EXPECT_EQ(r.err, "reprise: out of memory\n");
#endif
}

// format_time takes the time as 32 raw bits, to be read as signed, and returns the end of the text
// it wrote, so results are compared by pointer range and not as terminated strings.
TEST(RepriseTimeText, AgreesWithPrintf) {
    // Every value below 10^8, one to three groups of three digits,
    // against the standard library's integer text; a negative value is its
    // magnitude after a sign, so fewer of those.
    auto agrees = [](uint32_t bits) {
        char expected[16], actual[16];
        std::to_chars_result r = std::to_chars(expected, expected + sizeof expected, static_cast<int32_t>(bits));
        char* end = cuekit::format_time(actual, bits);
        // Lengths are compared first, so memcmp looks only at bytes that both sides have written.
        if (end - actual == r.ptr - expected && std::memcmp(actual, expected, static_cast<std::size_t>(end - actual)) == 0) {
            return true;
        }
        ADD_FAILURE() << "bits " << bits << ": expected " << std::string(expected, r.ptr) << ", got "
                      << std::string(actual, end);
        return false;
    };
    for (uint32_t v = 0; v < 100000000u; ++v) {
        // Stopping at the first mismatch avoids millions of failure messages from one mistake.
        if (!agrees(v)) return;
    }
    // Unsigned negation gives the two's complement pattern: 0u - 1 is 0xffffffff, which is -1.
    // Zero was covered above.
    for (uint32_t v = 1; v < 1000000u; ++v) {
        if (!agrees(0u - v)) return;
    }
    // Nine and ten digits: the digit boundaries, the extremes and random values against printf.
    std::vector<uint32_t> values = {99999999u, 100000000u, 100000001u, 999999999u, 1000000000u, 1000000001u,
                                    1999999999u, 2000000000u, 0x7fffffffu, 0x80000000u, 0x80000001u};
    // The size is taken once beforehand, because the loop appends to the vector it walks and would
    // otherwise not end. The negation of 0x80000000 is itself.
    for (std::size_t i = 0, n = values.size(); i < n; ++i) values.push_back(0u - values[i]);
    std::mt19937 rng(7);
    for (int i = 0; i < 1000000; ++i) values.push_back(static_cast<uint32_t>(rng()));
    for (uint32_t bits : values) {
        char expected[16], actual[16];
        std::snprintf(expected, sizeof expected, "%d", static_cast<int32_t>(bits));
        char* end = cuekit::format_time(actual, bits);
        ASSERT_EQ(std::string(actual, end), expected) << "bits " << bits;
    }
}

}  // namespace
