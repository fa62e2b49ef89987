// The two filters, pullback and kindsieve, as processes: each one's rule as a
// table of rows, then what both must do, over a table of runs: pass canonical
// lines byte for byte, read every text the C library reads, agree with their
// plain C-library versions, stop promptly at a failed write, and stream ten
// million entries in constant memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "process_runner.h"
#include "process_table.h"
#include "script_samples.h"

namespace {

using namespace cuekit::testing;
using entries = std::vector<cuekit::script_entry>;

// An entry line with the given time, its other fields as a generator writes them.
std::string line(int64_t time) { return "1 " + std::to_string(time) + " 40 35 -35 -0.785398 0.300000 0.310000 1\n"; }

// Joins one line() per time, in the order given. Each line ends with a newline, so text appended
// after lines() starts on a line of its own, and the line numbers in the expected error messages
// count on that.
std::string lines(std::initializer_list<int64_t> times) {
    std::string text;
    for (int64_t t : times) text += line(t);
    return text;
}

// The same with the given kind as well.
// An entry line with the given kind and time, its other fields as a generator writes them.
std::string kind_line(int64_t kind, int64_t time) {
    return std::to_string(kind) + " " + std::to_string(time) + " 40 35 -35 -0.785398 0.300000 0.310000 1\n";
}

// What pulling back by the amount makes of the entries, printed as printf prints them.
std::string pulled_back(const entries& script, int32_t amount) {
    std::string text;
    // The entry is taken by value because its time is changed below, while the script is const and
    // serves other runs too.
    for (cuekit::script_entry e : script) {
        // The bound is exclusive: 7999 stays and 8000 moves. The subtraction is done unsigned
        // because a signed one could overflow, which is undefined; here it wraps modulo 2^32. With
        // amount -1, time 2147483647 becomes 2147483648 unsigned, which is -2147483648 as int32_t.
        if (e.time > 7999) e.time = static_cast<int32_t>(static_cast<uint32_t>(e.time) - static_cast<uint32_t>(amount));
        text += printed_line(e);
    }
    return text;
}

// What the sieve leaves of the entries, printed as printf prints them.
std::string sieved(const entries& script) {
    std::string text;
    for (const cuekit::script_entry& e : script) {
        // An entry goes only when both conditions fail, that is at time 14300 or later with kind
        // 10 or above. Kind 10 at 14299 and kind 9 at 14300 both stay, and so does any negative
        // kind.
        if (e.time < 14300 || e.kind < 10) text += printed_line(e);
    }
    return text;
}

TEST(Pullback, MovesTimesAboveTheBound) {
    // A row is a label, the arguments, the input, then the expected standard output, standard
    // error and exit status. In the row with the lowest amount, 8000 + 2147483648 = 2147491648 is
    // past the 32-bit range and wraps to -2147475648. The largest amount needs no wrap: 8000 -
    // 2147483647 = -2147475647.
    expect_rows("pullback", {
        {"the bound", {"1000"}, lines({7999, 8000, 12345}), lines({7999, 7000, 11345}), "", 0},
        {"amount 0", {"0"}, lines({7999, 8000, 2147483647, -5}), lines({7999, 8000, 2147483647, -5}), "", 0},
        {"negative amount", {"-250"}, lines({8000, 7999}), lines({8250, 7999}), "", 0},
        {"moved below 0", {"9000"}, lines({8000}), lines({-1000}), "", 0},
        {"moved once only", {"1000"}, lines({8500}), lines({7500}), "", 0},
        {"order kept", {"100"}, lines({7990, 8010}), lines({7990, 7910}), "", 0},
        {"negative times stay", {"5000"}, lines({-1, -8000, -2147483648}), lines({-1, -8000, -2147483648}), "", 0},
        {"negative times stay", {"-5000"}, lines({-1, -8000, -2147483648}), lines({-1, -8000, -2147483648}), "", 0},
        {"wraps above", {"-1"}, lines({2147483647}), lines({-2147483648}), "", 0},
        {"wraps with the lowest amount", {"-2147483648"}, lines({8000, 2147483647}), lines({-2147475648, -1}), "", 0},
        {"largest amount", {"2147483647"}, lines({8000, 2147483647, 7999}), lines({-2147475647, 0, 7999}), "", 0},
        {"one entry split over lines, several on one", {"1000"},
         "1 9000\n40 35 -35\n-0.785398 0.300000 0.310000 1 1 8000 40 35 -35 -0.785398 0.300000 0.310000 1",
         lines({8000, 7000}), "", 0},
        {"empty input", {"1000"}, "", "", "", 0},
        {"white space only", {"1000"}, " \n\t\r\n\v\f\n", "", "", 0},
    });
}

TEST(Pullback, ConvertsTheAmountAsAtoiDoes) {
    // As with atoi, leading white space and one sign are accepted and reading stops at the first
    // character that is no digit: "12abc" gives 12, so 8000 becomes 7988, and "abc" gives 0, which
    // moves nothing. Unlike atoi, text left over or missing is reported, but the run goes on and
    // ends with status 0. Only the amount is used; "--help" in a later place is an extra argument
    // like "77".
    expect_rows("pullback", {
        {"letters", {"abc"}, lines({8000, 7999}), lines({8000, 7999}), "pullback: <amount> 'abc' is not a number; read as 0\n", 0},
        {"empty text", {""}, lines({9000}), lines({9000}), "pullback: <amount> '' is not a number; read as 0\n", 0},
        {"a leading number", {"12abc"}, lines({8000}), lines({7988}), "pullback: <amount> '12abc' is not a number; read as 12\n", 0},
        {"white space and a sign", {" \t+5"}, lines({8000}), lines({7995}), "", 0},
        {"a real gives the digits before its point", {"2.9"}, lines({8000}), lines({7998}), "pullback: <amount> '2.9' is not a number; read as 2\n", 0},
        {"later arguments ignored", {"1000", "77", "--help"}, lines({8000}), lines({7000}),
         "pullback: ignoring extra argument '77': scripts are read from standard input\n"
         "pullback: ignoring extra argument '--help': scripts are read from standard input\n", 0},
    });
}

TEST(Pullback, NormalisesTheTextItWrites) {
    // Entries are counted in fields, not lines: ten numbers and then eight make two entries of
    // nine, the second starting with the 10 that ends the first line. A number ends where the next
    // character cannot continue it, so "1-2-3" is three integers. Reals come out with six
    // decimals, hence 0x1.4p-2 (1.25 / 4) as 0.312500 and -0.0000004 as -0.000000, its sign kept.
    expect_rows("pullback", {
        {"signs, zeros, exponents", {"1000"}, "+5 0009000 007 +1 -02 1 1e3 0.3000004 +0\n",
         "5 8000 7 1 -2 1.000000 1000.000000 0.300000 0\n", "", 0},
        {"unchanged entries are written anew too", {"1000"}, "1\t7999   40 35\t\t-35 -.7853982 .3 0x1.4p-2 1\r\n",
         "1 7999 40 35 -35 -0.785398 0.300000 0.312500 1\n", "", 0},
        {"CR-LF lines", {"1"}, "1 8001 0 0 0 0 0 0 0\r\n2 8002 0 0 0 0 0 0 0\r\n",
         "1 8000 0 0 0 0.000000 0.000000 0.000000 0\n2 8001 0 0 0 0.000000 0.000000 0.000000 0\n", "", 0},
        {"ten numbers then eight", {"0"}, "1 2 3 4 5 6 7 8 9 10\n11 12 13 14 15 16 17 18\n",
         "1 2 3 4 5 6.000000 7.000000 8.000000 9\n10 11 12 13 14 15.000000 16.000000 17.000000 18\n", "", 0},
        {"integers that need no blank", {"0"}, "1-2-3-4-5 6 7 8-9\n",
         "1 -2 -3 -4 -5 6.000000 7.000000 8.000000 -9\n", "", 0},
        {"extreme reals", {"0"}, "0 0 0 0 0 1e20 -0.0000004 -nan 0\n0 0 0 0 0 inf -INFINITY 4.9e-324 0\n",
         "0 0 0 0 0 100000000000000000000.000000 -0.000000 -nan 0\n0 0 0 0 0 inf -inf 0.000000 0\n", "", 0},
    });
}

TEST(Pullback, StopsAtTheFirstEntryThatDoesNotRead) {
    expect_rows("pullback", {
        {"a real in an integer field", {"1000"}, lines({8000, 9000}) + "1 150.5 0 0 1\n" + lines({8000}),
         lines({7000, 8000}), "pullback: line 3: entry 3: field d: expected an integer, found \".5 0 0 1\"\n", 1},
        {"a word", {"1000"}, lines({8000}) + "1 8000 40 35 -35 zero 0.3 0.31 1\n", lines({7000}),
         "pullback: line 2: entry 2: field angle: expected a real, found \"zero 0.3 0.31 1\"\n", 1},
        {"cut short", {"1000"}, lines({8000, 8001, 8002, 8003}) + "\n\n\n\n1 8000 40 35 -35 -0.785398",
         lines({7000, 7001, 7002, 7003}), "pullback: line 9: entry 5 ends after 6 of 9 fields\n", 1},
        {"an integer out of range", {"1000"}, lines({8000}) + "1 2147483648 0 0 0 0 0 0 0\n", lines({7000}),
         "pullback: line 2: entry 2: field time: integer out of range, found \"2147483648\"\n", 1},
    });
}

TEST(Kindsieve, DropsHighKindsFromTheCutOffOn) {
    // Each entry is judged on its own time and kind, whatever came before it: kind 12 at time 100
    // passes although an earlier kind 12 at 15000 was dropped. Arguments have no effect on the
    // result; each is reported on standard error in order, and the status stays 0.
    expect_rows("kindsieve", {
        {"time below the cut-off", {}, kind_line(10, 14299), kind_line(10, 14299), "", 0},
        {"kind 10 at the cut-off", {}, kind_line(10, 14300), "", "", 0},
        {"kind 9 at the cut-off", {}, kind_line(9, 14300), kind_line(9, 14300), "", 0},
        {"negative kind", {}, kind_line(-1, 20000), kind_line(-1, 20000), "", 0},
        {"negative time", {}, kind_line(50, -5), kind_line(50, -5), "", 0},
        {"the largest kind and time", {}, kind_line(2147483647, 2147483647), "", "", 0},
        {"the lowest kind and time", {}, kind_line(-2147483648, -2147483648), kind_line(-2147483648, -2147483648), "", 0},
        {"order does not matter", {},
         kind_line(12, 15000) + kind_line(3, 16000) + kind_line(12, 100) + kind_line(11, 14300) + kind_line(12, 14299),
         kind_line(3, 16000) + kind_line(12, 100) + kind_line(12, 14299), "", 0},
        {"dropped entries leave no trace", {}, kind_line(10, 20000) + kind_line(11, 20000) + kind_line(1, 20000) + kind_line(99, 99999),
         kind_line(1, 20000), "", 0},
        {"all dropped", {}, kind_line(10, 20000) + kind_line(11, 20000), "", "", 0},
        {"all pass", {}, kind_line(0, 1) + kind_line(9, 20000) + kind_line(1, 14300) + kind_line(9, 2147483647),
         kind_line(0, 1) + kind_line(9, 20000) + kind_line(1, 14300) + kind_line(9, 2147483647), "", 0},
        {"arguments are ignored", {"10", "-5", "x"}, kind_line(10, 14300) + kind_line(9, 14300), kind_line(9, 14300),
         "kindsieve: ignoring extra argument '10': scripts are read from standard input\n"
         "kindsieve: ignoring extra argument '-5': scripts are read from standard input\n"
         "kindsieve: ignoring extra argument 'x': scripts are read from standard input\n", 0},
        {"an option after the first argument is just an argument", {"1", "--help"}, kind_line(9, 1), kind_line(9, 1),
         "kindsieve: ignoring extra argument '1': scripts are read from standard input\n"
         "kindsieve: ignoring extra argument '--help': scripts are read from standard input\n", 0},
        {"empty input", {}, "", "", "", 0},
        {"white space only", {}, "\n \t\r\n\v\f", "", "", 0},
    });
}

TEST(Kindsieve, NormalisesTheTextItWrites) {
    // A dropped entry must be consumed to its ninth field even when it spans lines, or its
    // remaining numbers would be taken for the next entry. In the last row, 10 20000 1 2 3 4.5 6 7
    // 8 goes as a whole and the line after it is read afresh.
    expect_rows("kindsieve", {
        {"signs, zeros, exponents", {}, "+09 +14300 007 +1 -02 1 1e3 0.3000004 +0\n",
         "9 14300 7 1 -2 1.000000 1000.000000 0.300000 0\n", "", 0},
        {"tabs and CR-LF", {}, "1\t20000\t0 0 0\t.5 -0 0x10 1\r\n12\t20000 0 0 0 0 0 0 0\r\n",
         "1 20000 0 0 0 0.500000 -0.000000 16.000000 1\n", "", 0},
        {"an entry split over lines, two on one line", {}, "12\n14299 0\n0 0\n\n0 0 0 0 11 14300 0 0 0 0 0 0 0 3 5 0 0 0 0 0 0 0",
         "12 14299 0 0 0 0.000000 0.000000 0.000000 0\n3 5 0 0 0 0.000000 0.000000 0.000000 0\n", "", 0},
        {"a dropped entry split over lines", {}, "10 20000\n1 2 3\n4.5 6 7 8\n" + kind_line(1, 1), kind_line(1, 1), "", 0},
    });
}

TEST(Kindsieve, StopsAtTheFirstEntryThatDoesNotRead) {
    // Dropped entries still count in the message. In the first row kind 12 at 20000 is entry 2 and
    // leaves no output, yet the bad entry is reported as entry 3.
    expect_rows("kindsieve", {
        {"a real in an integer field", {}, kind_line(1, 1) + kind_line(12, 20000) + "1 150.5 0 0 1\n" + kind_line(1, 2),
         kind_line(1, 1), "kindsieve: line 3: entry 3: field d: expected an integer, found \".5 0 0 1\"\n", 1},
        {"cut short", {}, kind_line(1, 1) + kind_line(10, 20000) + kind_line(2, 2) + kind_line(3, 3) + "\n\n\n\n1 2 3 4 5 6.5",
         kind_line(1, 1) + kind_line(2, 2) + kind_line(3, 3), "kindsieve: line 9: entry 5 ends after 6 of 9 fields\n", 1},
    });
}

// A filter run and what it must make of any script's entries.
struct filter_run {
    std::string program;
    std::vector<std::string> args;
    // A function of the entries rather than a fixed text, so that one run can be checked against
    // each sample script.
    std::function<std::string(const entries&)> expected;
    std::string err = "";  // what it says of its arguments
};

// Takes the amount twice: as the text given to the program, and as the number the program must
// make of it. The expected output then does not rest on a conversion made here; "x" is paired with
// 0 by hand.
filter_run pullback(const std::string& amount, int32_t converted, const std::string& err = "") {
    // Captured by value, since the function is kept in the run and called long after this
    // parameter is gone.
    return {"pullback", {amount}, [converted](const entries& e) { return pulled_back(e, converted); }, err};
}

// The order matters: the two streaming tests take the first run and the last one, to have one of
// each filter. Put new runs between them.
const std::vector<filter_run> filter_runs = {
    pullback("1000", 1000), pullback("0", 0),   pullback("-77", -77),   pullback("-3000", -3000),
    pullback("9000", 9000), pullback("-250", -250), pullback("x", 0, "pullback: <amount> 'x' is not a number; read as 0\n"),
    {"kindsieve", {}, sieved},
};

std::string what(const filter_run& run) {
    std::string text = run.program;
    for (const std::string& a : run.args) text += " " + a;
    return text;
}

void expect_filtered(const filter_run& run, const sample_script& script) {
    run_options options;
    options.stdin_text = script.text;
    run_result r = run_program(program_path(run.program), run.args, options);
    // A failed ASSERT returns from this helper only, so the caller's loop still goes on to its
    // next run.
    ASSERT_EQ(r.status, 0) << what(run) << "\n" << describe(r);
    EXPECT_EQ(r.err, run.err) << what(run);
    std::string expected = run.expected(script.entries);
    // Compared as a bool, so that a failure prints the first difference and not two texts of
    // thousands of lines.
    EXPECT_TRUE(r.out == expected) << what(run) << ": " << first_difference(r.out, expected);
}

TEST(Filters, PassCanonicalLinesByteForByte) {
    sample_script canonical = canonical_script(11, 3000);
    sample_script suite = suite_like_script(12, 2000);
    for (const filter_run& run : filter_runs) {
        expect_filtered(run, canonical);
        expect_filtered(run, suite);
    }
    // Lines that pass unchanged come out as they went in.
    std::string kept;
    // Kinds run from 0 to 9, so the sieve must keep every line, including those from i = 300 on,
    // whose times reach the cut-off of 14300.
    for (int i = 0; i < 3000; ++i) kept += kind_line(i % 10, 14000 + i);
    // Here the expected output is the input text itself, not the entries printed again, so the
    // comparison does not depend on printed_line.
    expect_rows({{"pullback", {"0"}, suite.text, suite.text, "", 0}, {"kindsieve", {}, kept, kept, "", 0}});
}

TEST(Filters, ReadEveryTextTheCLibraryReads) {
    sample_script messy = messy_script(13, 3000);
    for (const filter_run& run : filter_runs) expect_filtered(run, messy);
}

// Entries at the rules' bounds, written as no program writes them (signs,
// leading zeros, tabs, short reals), so that each verdict is reached on the
// way of entries converted and written anew rather than of canonical text.
TEST(Filters, ConvertedEntriesAtTheBounds) {
    // Every kind is paired with every time, 70 entries in all. The values sit on both sides of
    // kind 10 and of times 8000 and 14300, so the one script tests both filters.
    const int64_t kinds[] = {-2147483648LL, -1, 0, 9, 10, 12, 2147483647};
    const int64_t times[] = {-2147483648LL, -1, 0, 7999, 8000, 8001, 14299, 14300, 14301, 2147483647};
    entries script;
    std::string text;
    for (int64_t k : kinds) {
        for (int64_t t : times) {
            script.push_back({static_cast<int32_t>(k), static_cast<int32_t>(t), 40, 35, -35, -0.785398, 0.3, 0.31, 1});
            // Gives "-01" for -1 and "+007999" for 7999. The parameter is 64 bits wide because the
            // negation of -2147483648 does not fit in 32.
            auto messy = [](int64_t v) { return v < 0 ? "-0" + std::to_string(-v) : "+00" + std::to_string(v); };
            text += messy(k) + "\t" + messy(t) + " 40  35\t-35 -.785398 .3 3.1e-1 1\r\n";
        }
    }
    // The extreme amounts are added to a copy, which leaves the shared table and its last element
    // as the other tests expect them.
    std::vector<filter_run> runs = filter_runs;
    runs.push_back(pullback("-2147483648", INT32_MIN));
    runs.push_back(pullback("2147483647", INT32_MAX));
    for (const filter_run& run : runs) expect_filtered(run, sample_script{text, script});
}

TEST(Filters, AgreeWithThePlainCLibraryVersions) {
    // The seventh field is an x where a real belongs. The valid line after it would show up in the
    // output of a filter that read on past the error.
    const std::string malformed_tail = "1 8000 40 35 -35 0.5 x 0 1\n" + line(9000);
    for (std::uint64_t seed : {101, 202}) {
        sample_script scripts[] = {canonical_script(seed, 4000), messy_script(seed, 4000), suite_like_script(seed, 4000)};
        // Must stay in the order of scripts above, as k indexes both.
        const char* kinds[] = {"canonical", "messy", "suite-like"};
        for (int k = 0; k < 3; ++k) {
            for (const filter_run& run : filter_runs) {
                std::string about = what(run) + ", " + kinds[k] + " script, seed " + std::to_string(seed);
                expect_same_as_baseline(run.program, run.args, scripts[k].text, 0, about);
                expect_same_as_baseline(run.program, run.args, scripts[k].text + malformed_tail, 1, about + ", malformed tail");
            }
        }
    }
}

TEST(Filters, AWriteErrorEndsAnEndlessInputPromptly) {
    // An endless input must not keep a filter filtering into a dead stream,
    // whether its lines are copied as text or converted and written.
    run_options to_full;
    // Every write to /dev/full fails for lack of space, so the first flush already meets the
    // error.
    to_full.stdout_path = "/dev/full";
    to_full.timeout_seconds = 60;
    for (const filter_run& run : {filter_runs[0], filter_runs.back()}) {
        // Both texts hold entries of kind 1, which the sieve keeps at any time. If all were
        // dropped, nothing would be written, no write could fail, and the run would end only by
        // the timeout.
        for (const std::string& entries : {lines({8000, 1, 20000}), std::string("+1 020000\t2 3 4  0.5 1.25e0 -2.5 0\r\n")}) {
            run_result s = stream_program(program_path(run.program), run.args, repeated_input(entries, UINT64_MAX),
                                          [](const char*, std::size_t) {}, to_full);
            EXPECT_FALSE(s.timed_out) << what(run) << ": " << entries;
            EXPECT_EQ(s.status, 1);
            EXPECT_TRUE(s.input_refused);
            EXPECT_EQ(s.err, run.program + ": write error: No space left on device\n");
        }
    }
}

TEST(Filters, StreamTenMillionEntriesInConstantMemory) {
    sample_script canonical = suite_like_script(31, 990);
    sample_script messy = messy_script(32, 10);
    std::string block = canonical.text + messy.text;
    // The entries are joined in the same order as the texts in the block, so that expected(script)
    // is the output for one copy of it. Since both filters judge each entry alone, the output for
    // all copies is that text repeated.
    entries script = canonical.entries;
    script.insert(script.end(), messy.entries.begin(), messy.entries.end());
    // Rounds down: a block of 1000 entries is sent 10000 times, while a size that does not divide
    // ten million gives slightly fewer entries.
    const std::uint64_t copies = 10'000'000 / script.size();

    for (const filter_run& run : {filter_runs[0], filter_runs.back()}) {
        repeated_output_check check{run.expected(script)};
        run_options options;
        options.sample_every = 16u << 20;
        options.timeout_seconds = 300;
        run_result r = stream_program(program_path(run.program), run.args, repeated_input(block, copies), check.sink(), options);
        ASSERT_EQ(r.status, 0) << what(run) << ": " << r.err;
        EXPECT_EQ(r.err, "");
        // Both checks are needed: output that breaks off early has no wrong byte and shows only in
        // the count, while wrong bytes of the right length show only as a first difference,
        // UINT64_MAX standing for none.
        EXPECT_EQ(check.seen, check.expected.size() * copies);
        EXPECT_EQ(check.first_difference, UINT64_MAX);
        ASSERT_GE(r.peak_kb.size(), 4u);
        // A peak never falls, so comparing the last sample with the first covers those between.
        // The 1024 kB allow for small growth; holding the input or output whole would exceed them
        // by far. Requiring four samples keeps the two ends of the comparison apart.
        EXPECT_LE(r.peak_kb.back(), r.peak_kb.front() + 1024)
            << what(run) << ": peak memory grew from " << r.peak_kb.front() << " kB to " << r.peak_kb.back() << " kB";
    }
}

}  // namespace
