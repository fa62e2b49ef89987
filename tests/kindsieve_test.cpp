/*
 * Runs the kindsieve program as a separate process, feeds it script text on standard input and
 * compares its output, error text and exit status with what is expected. An entry is dropped when
 * its time is 14300 or more and its kind is 10 or more; the rest come out in input order. Small
 * tables pin the edges, generated scripts widen the range of input, and streamed runs check write
 * errors and memory use. Expected output comes from literal text, from the entries a generator
 * returns beside its text, or from a baseline program.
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

// An entry line with the given kind and time, its other fields as a generator writes them.
std::string line(int64_t kind, int64_t time) {
    // The reals have exactly six decimals, the form in which the program prints them, so the same
    // string can serve as input and as expected output.
    return std::to_string(kind) + " " + std::to_string(time) + " 40 35 -35 -0.785398 0.300000 0.310000 1\n";
}

// What the sieve leaves of the entries, printed as printf prints them.
std::string sieved(const std::vector<cuekit::script_entry>& entries) {
    std::string text;
    for (const cuekit::script_entry& e : entries) {
        // This restates the sieve's rule independently of the program. Kind 12 at 14299 stays
        // because of its time, kind 9 at 14300 because of its kind, and kind 10 at 14300 meets
        // neither condition. Changing the cut-off in the program means changing it here too.
        if (e.time < 14300 || e.kind < 10) text += printed_line(e);
    }
    return text;
}

TEST(Kindsieve, DropsHighKindsFromTheCutOffOn) {
    // Each row gives a name, the arguments, the input, then the expected output, error text and
    // exit status. The extreme rows use the limits of a 32-bit signed integer.
    expect_rows("kindsieve", {
        {"time below the cut-off", {}, line(10, 14299), line(10, 14299), "", 0},
        {"kind 10 at the cut-off", {}, line(10, 14300), "", "", 0},
        {"kind 9 at the cut-off", {}, line(9, 14300), line(9, 14300), "", 0},
        {"negative kind", {}, line(-1, 20000), line(-1, 20000), "", 0},
        {"negative time", {}, line(50, -5), line(50, -5), "", 0},
        {"the largest kind and time", {}, line(2147483647, 2147483647), "", "", 0},
        {"the lowest kind and time", {}, line(-2147483648, -2147483648), line(-2147483648, -2147483648), "", 0},
        {"order does not matter", {},
         line(12, 15000) + line(3, 16000) + line(12, 100) + line(11, 14300) + line(12, 14299),
         line(3, 16000) + line(12, 100) + line(12, 14299), "", 0},
        {"dropped entries leave no trace", {}, line(10, 20000) + line(11, 20000) + line(1, 20000) + line(99, 99999),
         line(1, 20000), "", 0},
        {"all dropped", {}, line(10, 20000) + line(11, 20000), "", "", 0},
        {"all pass", {}, line(0, 1) + line(9, 20000) + line(1, 14300) + line(9, 2147483647),
         line(0, 1) + line(9, 20000) + line(1, 14300) + line(9, 2147483647), "", 0},
        {"arguments are ignored", {"10", "-5", "x"}, line(10, 14300) + line(9, 14300), line(9, 14300),
         "kindsieve: ignoring extra argument '10': scripts are read from standard input\nkindsieve: ignoring extra argument '-5': scripts are read from standard input\nkindsieve: ignoring extra argument 'x': scripts are read from standard input\n", 0},
        {"an option after the first argument is just an argument", {"1", "--help"}, line(9, 1), line(9, 1),
         "kindsieve: ignoring extra argument '1': scripts are read from standard input\nkindsieve: ignoring extra argument '--help': scripts are read from standard input\n", 0},
        {"empty input", {}, "", "", "", 0},
        {"white space only", {}, "\n \t\r\n\v\f", "", "", 0},
    });
}

TEST(Kindsieve, NormalisesTheTextItWrites) {
    // Integers are read as decimal despite leading zeros, so 007 gives 7, while a real may be
    // hexadecimal, so 0x10 gives 16.000000. A real -0 keeps its sign. Nine fields make an entry
    // wherever the lines break, and a last entry without a line feed still gets one on output.
    expect_rows("kindsieve", {
        {"signs, zeros, exponents", {}, "+09 +14300 007 +1 -02 1 1e3 0.3000004 +0\n",
         "9 14300 7 1 -2 1.000000 1000.000000 0.300000 0\n", "", 0},
        {"tabs and CR-LF", {}, "1\t20000\t0 0 0\t.5 -0 0x10 1\r\n12\t20000 0 0 0 0 0 0 0\r\n",
         "1 20000 0 0 0 0.500000 -0.000000 16.000000 1\n", "", 0},
        {"an entry split over lines, two on one line", {}, "12\n14299 0\n0 0\n\n0 0 0 0 11 14300 0 0 0 0 0 0 0 3 5 0 0 0 0 0 0 0",
         "12 14299 0 0 0 0.000000 0.000000 0.000000 0\n3 5 0 0 0 0.000000 0.000000 0.000000 0\n", "", 0},
        {"a dropped entry split over lines", {}, "10 20000\n1 2 3\n4.5 6 7 8\n" + line(1, 1), line(1, 1), "", 0},
    });
}

TEST(Kindsieve, PassesCanonicalLinesByteForByte) {
    sample_script script = canonical_script(41, 3000);
    run_options options;
    options.stdin_text = script.text;
    run_result r = run_program(program_path("kindsieve"), {}, options);
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "");
    // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of lines.
    EXPECT_TRUE(r.out == sieved(script.entries));

    std::string suite;
    // Kinds run from 0 to 9 and times from 14000 to 16999, crossing the cut-off at i = 300. No
    // kind reaches 10, so the output must equal the input.
    for (int i = 0; i < 3000; ++i) suite += line(i % 10, 14000 + i);
    options.stdin_text = suite;
    r = run_program(program_path("kindsieve"), {}, options);
    EXPECT_TRUE(r.out == suite && r.status == 0) << describe(r);
}

TEST(Kindsieve, ReadsEveryTextTheCLibraryReads) {
    sample_script script = messy_script(42, 3000);
    run_options options;
    options.stdin_text = script.text;
    run_result r = run_program(program_path("kindsieve"), {}, options);
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "");
    // Messy text is rewritten on its way through, so the expectation is printed from the entries
    // and not cut from the input.
    EXPECT_TRUE(r.out == sieved(script.entries)) << describe(r);
}

TEST(Kindsieve, StopsAtTheFirstEntryThatDoesNotRead) {
    // Entries before the fault are still written, and nothing after it is. Dropped entries count
    // in the reported number: the bad one is entry 3 although entry 2 was sieved out. In "1 150.5"
    // the time reads as 150, which leaves ".5" for the integer field d.
    expect_rows("kindsieve", {
        {"a real in an integer field", {}, line(1, 1) + line(12, 20000) + "1 150.5 0 0 1\n" + line(1, 2),
         line(1, 1), "kindsieve: line 3: entry 3: field d: expected an integer, found \".5 0 0 1\"\n", 1},
        {"cut short", {}, line(1, 1) + line(10, 20000) + line(2, 2) + line(3, 3) + "\n\n\n\n1 2 3 4 5 6.5",
         line(1, 1) + line(2, 2) + line(3, 3), "kindsieve: line 9: entry 5 ends after 6 of 9 fields\n", 1},
    });
}

TEST(Kindsieve, StandardOptions) {
    run_result help = run_program(program_path("kindsieve"), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // Searching backwards from position 0 can match only there, so this tests for a prefix.
    EXPECT_EQ(help.out.rfind("usage: kindsieve\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("example: "), std::string::npos) << help.out;

    run_result version = run_program(program_path("kindsieve"), {"--version", "x"});
    EXPECT_EQ(version.out, "kindsieve (cuekit) " CUEKIT_VERSION "\n"
                           "Copyright (C) 2026 the cuekit developers\n"
                           "License MIT: <https://opensource.org/licenses/MIT>\n"
                           "This is free software: you are free to change and redistribute it.\n"
                           "There is NO WARRANTY, to the extent permitted by law.\n");
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.status, 0);
}

TEST(Kindsieve, ReportsWriteErrors) {
    run_options full;
    full.stdout_path = "/dev/full";
    // The kind 1 entry passes the sieve and forces a write, which /dev/full refuses with "No space
    // left on device".
    full.stdin_text = line(1, 20000) + line(10, 20000);
    run_result r = run_program(program_path("kindsieve"), {}, full);
    EXPECT_EQ(r.status, 1) << describe(r);
    EXPECT_EQ(r.err, "kindsieve: write error: No space left on device\n");

    // Nothing to write, so nothing fails.
    full.stdin_text = line(10, 20000) + line(11, 14300);
    r = run_program(program_path("kindsieve"), {}, full);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "");

    // Promptly, whether the lines are copied as text or converted and written.
    stream_options to_full;
    to_full.stdout_path = "/dev/full";
    to_full.timeout_seconds = 60;
    for (const std::string& entries : {line(1, 20000), std::string("+1 020000\t2 3 4  0.5 1.25e0 -2.5 0\r\n")}) {
        // The input is practically endless, so the program can finish within the timeout only by
        // stopping at the failed write.
        stream_result s = stream_program(program_path("kindsieve"), {}, repeated_input(entries, UINT64_MAX),
                                         [](const char*, std::size_t) {}, to_full);
        EXPECT_FALSE(s.timed_out) << entries;
        EXPECT_EQ(s.status, 1);
        EXPECT_TRUE(s.input_refused);
        EXPECT_EQ(s.err, "kindsieve: write error: No space left on device\n");
    }
}

TEST(Kindsieve, ClosedPipe) {
    run_options options;
    // The script is long so that the program still has output to write once its reader has
    // stopped.
    options.stdin_text = suite_like_script(51, 100000).text;
    options.stdout_limit = 1;
    run_result quiet = run_program(program_path("kindsieve"), {}, options);
    EXPECT_EQ(quiet.signal, SIGPIPE) << describe(quiet);
    EXPECT_EQ(quiet.err, "");
}

#ifdef CUEKIT_HAVE_BASELINE
TEST(Kindsieve, AgreesWithThePlainCLibraryVersion) {
    // The seventh field, x, is not a number, so reading fails after a full valid script; the good
    // line behind it shows whether both programs stop at the same place.
    const std::string malformed_tail = "1 8000 40 35 -35 0.5 x 0 1\n" + line(1, 1);
    for (std::uint64_t seed : {201, 202, 203}) {
        sample_script scripts[] = {canonical_script(seed, 4000), messy_script(seed, 4000), suite_like_script(seed, 4000)};
        const char* kinds[] = {"canonical", "messy", "suite-like"};
        for (int k = 0; k < 3; ++k) {
            std::string what = std::string(kinds[k]) + " script, seed " + std::to_string(seed);
            expect_same_as_baseline("kindsieve", {}, scripts[k].text, 0, what);
            expect_same_as_baseline("kindsieve", {}, scripts[k].text + malformed_tail, 1, what + ", malformed tail");
        }
    }
}
#endif

TEST(Kindsieve, StreamsTenMillionEntriesInConstantMemory) {
    sample_script canonical = suite_like_script(61, 990);
    sample_script messy = messy_script(62, 10);
    // The block is repeated end to end, so its entries must be listed below in the same order as
    // their text.
    std::string block = canonical.text + messy.text;
    std::vector<cuekit::script_entry> entries = canonical.entries;
    entries.insert(entries.end(), messy.entries.begin(), messy.entries.end());
    // With 1000 entries in the block this makes 10,000 copies.
    const std::uint64_t copies = 10'000'000 / entries.size();

    repeated_output_check check{sieved(entries)};
    stream_options options;
    options.sample_every = 16u << 20;
    stream_result r = stream_program(program_path("kindsieve"), {}, repeated_input(block, copies), check.sink(), options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The length is checked as well because output that stops early could match as far as it goes.
    EXPECT_EQ(check.seen, check.expected.size() * copies);
    EXPECT_EQ(check.first_difference, UINT64_MAX);
    // Several samples are needed for first and last to be a fair comparison, and front() and
    // back() must not be called on an empty vector.
    ASSERT_GE(r.peak_kb.size(), 4u);
    // Growth of up to 1024 kB is tolerated; storing the entries of so long a stream would far
    // exceed it.
    EXPECT_LE(r.peak_kb.back(), r.peak_kb.front() + 1024) << "peak memory grew from " << r.peak_kb.front() << " kB to "
                                                          << r.peak_kb.back() << " kB";
}

}  // namespace
