/*
 * Runs the pullback program as a child process and compares its standard output, its messages and
 * how it ended with what is expected. Small cases are table rows that expect_rows runs one by one,
 * with entry text built by the line helpers. Larger generated scripts carry both their text and
 * their entries; the text goes to the program, while pulled_back computes from the entries what
 * must come out. The remaining tests cover failing or closed streams, agreement with a baseline
 * program where one is built, and memory use over a very long input.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "process_runner.h"
#include "process_table.h"
#include "script_samples.h"
#include "stream_runner.h"

namespace {

using namespace cuekit::testing;

// An entry line with the given time, its other fields as a generator writes them.
std::string line(int64_t time) { return "1 " + std::to_string(time) + " 40 35 -35 -0.785398 0.300000 0.310000 1\n"; }

// Builds one entry line per time, in the order given. Input and expected output are both made with
// it, so in such a row the times are all that can differ.
std::string lines(std::initializer_list<int64_t> times) {
    std::string text;
    for (int64_t t : times) text += line(t);
    return text;
}

// What pulling back by the amount makes of the entries, printed as printf prints them.
std::string pulled_back(const std::vector<cuekit::script_entry>& entries, int32_t amount) {
    std::string text;
    for (cuekit::script_entry e : entries) {
        // The bound is exclusive: 7999 stays and 8000 moves. The subtraction is done unsigned
        // because signed overflow is undefined; this way 2147483647 less -1 wraps round to
        // -2147483648, as the tables expect of the program. The loop works on a copy, so the same
        // entries can serve several amounts.
        if (e.time > 7999) e.time = static_cast<int32_t>(static_cast<uint32_t>(e.time) - static_cast<uint32_t>(amount));
        text += printed_line(e);
    }
    return text;
}

// The bound is tested against the time as read, and the amount is taken off once: 8500 less 1000
// gives 7500, which is left alone, and 8000 less 9000 may go below zero.
TEST(Pullback, MovesTimesAboveTheBound) {
    // The wrapping rows follow 32-bit arithmetic. 8000 less -2147483648 is 2147491648, which is
    // 4294967296 too high and becomes -2147475648; 2147483647 less the same amount is 4294967295,
    // which becomes -1.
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

// Two outcomes are kept apart. Text that is not wholly a number is used as far as its digits go,
// with a note on stderr and status 0. A missing or out-of-range amount writes no entries and ends
// with status 2, and the range is what counts for 99999999999x, despite its trailing letter.
TEST(Pullback, ConvertsTheAmountAsAtoiDoes) {
    expect_rows("pullback", {
        {"letters", {"abc"}, lines({8000, 7999}), lines({8000, 7999}), "pullback: <amount> 'abc' is not a number; read as 0\n", 0},
        {"empty text", {""}, lines({9000}), lines({9000}), "pullback: <amount> '' is not a number; read as 0\n", 0},
        {"a leading number", {"12abc"}, lines({8000}), lines({7988}), "pullback: <amount> '12abc' is not a number; read as 12\n", 0},
        {"white space and a sign", {" \t+5"}, lines({8000}), lines({7995}), "", 0},
        {"a real gives the digits before its point", {"2.9"}, lines({8000}), lines({7998}),
         "pullback: <amount> '2.9' is not a number; read as 2\n", 0},
        {"later arguments ignored", {"1000", "77", "--help"}, lines({8000}), lines({7000}),
         "pullback: ignoring extra argument '77': scripts are read from standard input\npullback: ignoring extra argument '--help': scripts are read from standard input\n", 0},
        {"no argument", {}, lines({8000}), "", "usage: pullback <amount>\n", 2},
        {"above the range", {"2147483648"}, lines({8000}), "", "pullback: <amount> out of range: 2147483648\n", 2},
        {"below the range", {"-2147483649"}, lines({8000}), "", "pullback: <amount> out of range: -2147483649\n", 2},
        {"far out of range", {"99999999999x"}, lines({8000}), "", "pullback: <amount> out of range: 99999999999x\n", 2},
    });
}

// Entries are made of nine fields, not of lines: in the row with ten numbers then eight, the 10 at
// the end of the first line opens the second entry. Reals come out with six decimals, so
// hexadecimal 0x1.4p-2, which is 1.25 / 4, becomes 0.312500, and -0.0000004 rounds to zero but
// keeps its sign.
TEST(Pullback, NormalisesTheTextItWrites) {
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

TEST(Pullback, PassesCanonicalLinesByteForByte) {
    sample_script script = canonical_script(11, 3000);
    // Zero leaves the times as they are, a positive amount lowers those above the bound, and a
    // negative one raises them.
    for (int32_t amount : {0, 1000, -77}) {
        run_options options;
        options.stdin_text = script.text;
        run_result r = run_program(program_path("pullback"), {std::to_string(amount)}, options);
        ASSERT_EQ(r.status, 0) << describe(r);
        EXPECT_EQ(r.err, "");
        // The outputs are compared inside EXPECT_TRUE, so a failure does not print two whole
        // scripts.
        EXPECT_TRUE(r.out == pulled_back(script.entries, amount)) << "amount " << amount;
    }
    std::string suite = suite_like_script(12, 2000).text;
    run_options options;
    options.stdin_text = suite;
    run_result r = run_program(program_path("pullback"), {"0"}, options);
    // With amount 0 the output must be the input text itself, so this check does not depend on
    // pulled_back or on how it prints.
    EXPECT_TRUE(r.out == suite && r.status == 0) << describe(r);
}

// The expected output comes from the entries paired with the messy text, not from the text. It
// therefore checks both that the program reads each spelling as the right value and that it writes
// the value in the normal form.
TEST(Pullback, ReadsEveryTextTheCLibraryReads) {
    sample_script script = messy_script(13, 3000);
    run_options options;
    options.stdin_text = script.text;
    run_result r = run_program(program_path("pullback"), {"-3000"}, options);
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out == pulled_back(script.entries, -3000)) << describe(r);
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

// The extra argument after --help must bring neither a message nor a different status.
TEST(Pullback, StandardOptions) {
    run_result help = run_program(program_path("pullback"), {"--help", "5"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // rfind from position 0 can match only at the very start, so this tests that the help begins
    // with the usage line.
    EXPECT_EQ(help.out.rfind("usage: pullback <amount>\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("  <amount>  "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("example: "), std::string::npos) << help.out;

    run_result version = run_program(program_path("pullback"), {"--version"});
    EXPECT_EQ(version.out, "pullback (cuekit) " CUEKIT_VERSION "\n"
                           "Copyright (C) 2026 the cuekit developers\n"
                           "License MIT: <https://opensource.org/licenses/MIT>\n"
                           "This is free software: you are free to change and redistribute it.\n"
                           "There is NO WARRANTY, to the extent permitted by law.\n");
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.status, 0);
}

TEST(Pullback, ReportsWriteErrors) {
    run_options full;
    full.stdin_text = lines({8000, 1, 2});
    // Writes to /dev/full fail with "No space left on device", while opening it succeeds, so the
    // error has to come from the program's own output handling.
    full.stdout_path = "/dev/full";
    run_result r = run_program(program_path("pullback"), {"1000"}, full);
    EXPECT_EQ(r.status, 1) << describe(r);
    EXPECT_EQ(r.err, "pullback: write error: No space left on device\n");

    // Promptly: an endless input must not keep it filtering into a dead
    // stream, whether its lines are copied as text or converted and written.
    stream_options to_full;
    to_full.stdout_path = "/dev/full";
    to_full.timeout_seconds = 60;
    // The first text is already in the form the program writes. The second has a plus sign, a
    // leading zero, a tab, an exponent and a CR-LF ending, so its entries cannot be passed on
    // unchanged.
    for (const std::string& entries : {lines({8000, 1}), std::string("+1 08000\t2 3 4  0.5 1.25e0 -2.5 0\r\n")}) {
        // UINT64_MAX copies will not run out within the timeout, so the run can end in time only
        // if the program gives up by itself. The refused input checked below shows that it left
        // while there was still more to read.
        stream_result s = stream_program(program_path("pullback"), {"1000"}, repeated_input(entries, UINT64_MAX),
                                         [](const char*, std::size_t) {}, to_full);
        EXPECT_FALSE(s.timed_out) << entries;
        EXPECT_EQ(s.status, 1);
        EXPECT_TRUE(s.input_refused);
        EXPECT_EQ(s.err, "pullback: write error: No space left on device\n");
    }
}

// A limit of 1 closes the reading end after the first piece of output. The script is large so that
// the program still has output to write by then and meets the closed pipe.
TEST(Pullback, ClosedPipe) {
    run_options options;
    options.stdin_text = suite_like_script(21, 100000).text;
    options.stdout_limit = 1;
    run_result quiet = run_program(program_path("pullback"), {"1000"}, options);
    // By default the signal ends the program before it can report anything, hence the empty
    // stderr.
    EXPECT_EQ(quiet.signal, SIGPIPE) << describe(quiet);
    EXPECT_EQ(quiet.err, "");

    // With SIGPIPE ignored the write fails with EPIPE instead, so the program lives to print the
    // error and exit with status 1.
    options.ignore_sigpipe = true;
    run_result told = run_program(program_path("pullback"), {"1000"}, options);
    EXPECT_EQ(told.status, 1) << describe(told);
    EXPECT_EQ(told.err, "pullback: write error: Broken pipe\n");
}

TEST(Pullback, ReportsReadErrors) {
    run_options options;
    // A directory can be opened read-only, but reading from it fails, so the error appears at the
    // first read and not when the child is set up.
    options.stdin_path = "/";
    run_result r = run_program(program_path("pullback"), {"1000"}, options);
    EXPECT_EQ(r.status, 1) << describe(r);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "pullback: read error: Is a directory\n");
}

#ifdef CUEKIT_HAVE_BASELINE
TEST(Pullback, AgreesWithThePlainCLibraryVersion) {
    // The x stands where a real is expected, so our program must end with status 1 there, while
    // the baseline has to end with 0. The valid line after it would make the outputs differ if
    // only one of the two read on.
    const std::string malformed_tail = "1 8000 40 35 -35 0.5 x 0 1\n" + line(9000);
    for (std::uint64_t seed : {101, 102}) {
        sample_script scripts[] = {canonical_script(seed, 4000), messy_script(seed, 4000), suite_like_script(seed, 4000)};
        const char* kinds[] = {"canonical", "messy", "suite-like"};
        for (int k = 0; k < 3; ++k) {
            // The amount x is not a number and is read as 0, so the fallback is compared with the
            // baseline too.
            for (const char* amount : {"1000", "-250", "0", "9000", "x"}) {
                std::string what = std::string(kinds[k]) + " script, seed " + std::to_string(seed) + ", amount " + amount;
                expect_same_as_baseline("pullback", {amount}, scripts[k].text, 0, what);
                expect_same_as_baseline("pullback", {amount}, scripts[k].text + malformed_tail, 1, what + ", malformed tail");
            }
        }
    }
}
#endif

TEST(Pullback, StreamsTenMillionEntriesInConstantMemory) {
    sample_script canonical = suite_like_script(31, 990);
    sample_script messy = messy_script(32, 10);
    std::string block = canonical.text + messy.text;
    std::vector<cuekit::script_entry> entries = canonical.entries;
    entries.insert(entries.end(), messy.entries.begin(), messy.entries.end());
    // The division rounds down, so the total is at most ten million entries; a block of 1000
    // entries gives 10000 copies.
    const std::uint64_t copies = 10'000'000 / entries.size();

    // The expected text of one block is enough, because each entry is changed without regard to
    // its neighbours and the output therefore repeats with the block.
    repeated_output_check check{pulled_back(entries, 1000)};
    stream_options options;
    options.sample_every = 16u << 20;
    stream_result r = stream_program(program_path("pullback"), {"1000"}, repeated_input(block, copies), check.sink(), options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The length needs its own check: output that stops early but is right so far leaves
    // first_difference at UINT64_MAX.
    EXPECT_EQ(check.seen, check.expected.size() * copies);
    EXPECT_EQ(check.first_difference, UINT64_MAX);
    // ASSERT ends the test here if there are too few samples; front and back below are undefined
    // on an empty vector.
    ASSERT_GE(r.peak_kb.size(), 4u);
    // The first sample is the yardstick, so start-up memory does not count as growth. The last may
    // exceed it by 1024 kB, far less than holding the input would take.
    EXPECT_LE(r.peak_kb.back(), r.peak_kb.front() + 1024) << "peak memory grew from " << r.peak_kb.front() << " kB to "
                                                          << r.peak_kb.back() << " kB";
}

}  // namespace
