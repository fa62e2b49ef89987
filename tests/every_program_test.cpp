// What all five programs share, as processes: the usage line, --help and
// --version, arguments out of range or that would never end, a full device,
// a reader that stops (SIGPIPE, or a write error where it is ignored), and
// standard streams that are closed or cannot be read. A table for each way
// of running them.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "cuekit/version.h"
#include "process_runner.h"
#include "process_table.h"

namespace {

using namespace cuekit::testing;
using arguments = std::vector<std::string>;

const std::vector<std::string> programs = {"orbitgen", "driftgen", "reprise", "pullback", "kindsieve"};

// One canonical entry at time 0, which every reading program passes on unchanged.
const std::string entry = "1 0 7 0 -50 0.001000 0.300000 0.310000 1\n";
const std::string malformed = "1 2 3 x\n";
const std::string malformed_message = ": line 2: entry 2: field x: expected an integer, found \"x\"\n";

std::string repeated(const std::string& text, std::size_t times) {
    std::string all;
    all.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) all += text;
    return all;
}

// What the plain C-library version writes, the oracle of the generators' rows.
std::string baseline_output(const std::string& program, const arguments& args) {
    run_result r = run_program(baseline_path(program), args);
    EXPECT_EQ(r.status, 0) << describe(r);
    return r.out;
}

std::string usage_of(const std::string& program) {
    if (program == "orbitgen") return "usage: orbitgen <start> <t> <d> <len>\n";
    if (program == "driftgen") return "usage: driftgen <t> <d> <start> <len> <zx> <zy>\n";
    if (program == "reprise") return "usage: reprise <time> <num>\n";
    if (program == "pullback") return "usage: pullback <amount>\n";
    return "usage: kindsieve\n";
}

// Arguments with which each program runs a short while and writes a little.
struct short_run {
    std::string program;
    arguments args;
    std::string in;
};
const std::vector<short_run> short_runs = {
    {"orbitgen", {"0", "1", "0", "5"}, ""},
    {"driftgen", {"1", "0", "0", "3", "0.3", "0.3"}, ""},
    {"reprise", {"0", "2"}, entry},
    {"pullback", {"0"}, entry},
    {"kindsieve", {}, entry},
};

TEST(EveryProgram, UsageErrorsWriteNothingAndExit2) {
    const std::string orbitgen = usage_of("orbitgen"), driftgen = usage_of("driftgen");
    const std::string reprise = usage_of("reprise"), pullback = usage_of("pullback");
    expect_rows({
        // Too few arguments; reprise then does not read its input.
        {"orbitgen", {}, "", "", orbitgen, 2},
        {"orbitgen", {"500"}, "", "", orbitgen, 2},
        {"orbitgen", {"500", "50", "7"}, "", "", orbitgen, 2},
        {"orbitgen", {"--help-me", "50", "7"}, "", "", orbitgen, 2},
        {"driftgen", {}, "", "", driftgen, 2},
        {"driftgen", {"100"}, "", "", driftgen, 2},
        {"driftgen", {"100", "40"}, "", "", driftgen, 2},
        {"driftgen", {"100", "40", "0"}, "", "", driftgen, 2},
        {"driftgen", {"100", "40", "0", "350"}, "", "", driftgen, 2},
        {"driftgen", {"100", "40", "0", "350", "0.3"}, "", "", driftgen, 2},
        {"driftgen", {"-help"}, "", "", driftgen, 2},
        {"driftgen", {"--help=1"}, "", "", driftgen, 2},
        {"driftgen", {"-"}, "", "", driftgen, 2},
        {"driftgen", {""}, "", "", driftgen, 2},
        {"reprise", {}, "not a script", "", reprise, 2},
        {"reprise", {"5"}, "not a script", "", reprise, 2},
        {"pullback", {}, entry, "", pullback, 2},
        // An integer argument outside the 32-bit range, named; the first one is.
        {"orbitgen", {"0", "1", "0", "99999999999"}, "", "", "orbitgen: <len> out of range: 99999999999\n", 2},
        {"orbitgen", {"2147483648", "1", "0", "1"}, "", "", "orbitgen: <start> out of range: 2147483648\n", 2},
        {"orbitgen", {"0", "1", "-2147483649", "1"}, "", "", "orbitgen: <d> out of range: -2147483649\n", 2},
        {"orbitgen", {"0", "-99999999999x", "0", "1"}, "", "", "orbitgen: <t> out of range: -99999999999x\n", 2},
        {"orbitgen", {"9999999999", "1", "0", "99999999999"}, "", "", "orbitgen: <start> out of range: 9999999999\n", 2},
        {"driftgen", {"99999999999", "40", "0", "350", "0", "0"}, "", "", "driftgen: <t> out of range: 99999999999\n", 2},
        {"driftgen", {"100", "2147483648", "0", "350", "0", "0"}, "", "", "driftgen: <d> out of range: 2147483648\n", 2},
        {"driftgen", {"100", "40", "-2147483649", "350", "0", "0"}, "", "",
         "driftgen: <start> out of range: -2147483649\n", 2},
        {"driftgen", {"100", "40", "0", " +99999999999999999999x", "0", "0"}, "", "",
         "driftgen: <len> out of range:  +99999999999999999999x\n", 2},
        // Out of range even where nothing would be written.
        {"driftgen", {"100", "40", "5", "-99999999999", "0", "0"}, "", "", "driftgen: <len> out of range: -99999999999\n", 2},
        {"reprise", {"99999999999", "1"}, entry, "", "reprise: <time> out of range: 99999999999\n", 2},
        {"reprise", {"0", "-2147483649"}, entry, "", "reprise: <num> out of range: -2147483649\n", 2},
        {"pullback", {"2147483648"}, entry, "", "pullback: <amount> out of range: 2147483648\n", 2},
        {"pullback", {"-2147483649"}, entry, "", "pullback: <amount> out of range: -2147483649\n", 2},
        {"pullback", {"99999999999x"}, entry, "", "pullback: <amount> out of range: 99999999999x\n", 2},
        // A run that would never end, in the same words for both generators.
        {"orbitgen", {"0", "0", "0", "10"}, "", "", "orbitgen: <t> must be above 0 when <len> is above 0 (got <t> 0)\n", 2},
        {"orbitgen", {"0", "-3", "0", "1"}, "", "", "orbitgen: <t> must be above 0 when <len> is above 0 (got <t> -3)\n", 2},
        {"orbitgen", {"0", "abc", "0", "5"}, "", "",
         "orbitgen: <t> 'abc' is not a number; read as 0\n"
         "orbitgen: <t> must be above 0 when <len> is above 0 (got <t> 0)\n", 2},
        {"orbitgen", {"0", "-2147483648", "0", "2147483647"}, "", "",
         "orbitgen: <t> must be above 0 when <len> is above 0 (got <t> -2147483648)\n", 2},
        {"driftgen", {"0", "40", "0", "350", "0.3", "0.3"}, "", "",
         "driftgen: <t> must be above 0 when <start> is below <len> (got <t> 0)\n", 2},
        {"driftgen", {"-100", "40", "0", "350", "0.3", "0.3"}, "", "",
         "driftgen: <t> must be above 0 when <start> is below <len> (got <t> -100)\n", 2},
        {"driftgen", {"-2147483648", "40", "2147483646", "2147483647", "0", "0"}, "", "",
         "driftgen: <t> must be above 0 when <start> is below <len> (got <t> -2147483648)\n", 2},
        {"driftgen", {"step", "40", "-1", "0", "0", "0"}, "", "",
         "driftgen: <t> 'step' is not a number; read as 0\n"
         "driftgen: <t> must be above 0 when <start> is below <len> (got <t> 0)\n", 2},
    });
}

TEST(EveryProgram, VersionAsTheFirstArgumentNamesTheProgramAndSuite) {
    std::vector<process_row> rows;
    for (const std::string& program : programs) {
        std::string version = version_text(program);
        rows.push_back({program, {"--version"}, "", version, "", 0});
        // Whatever follows, and without reading the input.
        rows.push_back({program, {"--version", "1", "x", "--help"}, malformed, version, "", 0});
    }
    expect_rows(rows);
}

TEST(EveryProgram, HelpIsTheUsageLineThenEveryArgumentAndAnExample) {
    for (const std::string& program : programs) {
        run_options options;
        options.stdin_text = malformed;  // not read
        run_result r = run_program(program_path(program), {"--help", "1"}, options);
        SCOPED_TRACE(program + "\n" + describe(r));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        const std::string usage = usage_of(program);
        EXPECT_EQ(r.out.compare(0, usage.size(), usage), 0);
        // Each argument of the usage line on a line of its own, named first.
        for (std::size_t at = usage.find('<'); at != std::string::npos; at = usage.find('<', at + 1)) {
            std::string name = usage.substr(at, usage.find('>', at) + 1 - at);
            EXPECT_NE(r.out.find("\n  " + name + "  "), std::string::npos) << name;
        }
        EXPECT_NE(r.out.find("\nexample: "), std::string::npos);
        EXPECT_EQ(r.out.back(), '\n');
    }
}

// The kernel override is read once a program reads or writes entries, after
// it has its name: a table that does not exist is a usage error under that
// name, and --help, which needs no kernels, still answers. The variable is
// set here for the children and put back as it was after.
TEST(EveryProgram, AnUnknownKernelTableIsReportedUnderTheProgramsName) {
    std::vector<process_row> rows;
    for (const short_run& run : short_runs) {
        rows.push_back({run.program, run.args, run.in, "",
                        run.program + ": CUEKIT_KERNELS=bogus: no such kernels (scalar, sse2, avx2 or avx512)\n", 2});
        rows.push_back({run.program, {"--help"}, "", run_program(program_path(run.program), {"--help"}).out, "", 0});
    }
    const char* before = std::getenv("CUEKIT_KERNELS");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("CUEKIT_KERNELS", "bogus", 1);
    expect_rows(rows);
    if (before != nullptr) {
        ::setenv("CUEKIT_KERNELS", saved.c_str(), 1);
    } else {
        ::unsetenv("CUEKIT_KERNELS");
    }
}

TEST(EveryProgram, AFullDeviceIsAWriteError) {
    const std::string full = ": write error: No space left on device\n";
    std::vector<process_row> rows = {
        // Runs far too long to finish unless they stop at the first failed write.
        {"orbitgen", {"0", "1", "0", "2147483647"}, "", "", "orbitgen" + full, 1},
        {"driftgen", {"1", "0", "-2147483648", "2147483647", "0.3", "0.3"}, "", "", "driftgen" + full, 1},
        {"reprise", {"0", "2147483647"}, repeated(entry, 1000), "", "reprise" + full, 1},
        // A failed read as well: output first, then the entry.
        {"reprise", {"0", "3"}, entry + malformed, "", "reprise" + full + "reprise" + malformed_message, 1},
        {"pullback", {"1000"}, entry + malformed, "", "pullback" + full + "pullback" + malformed_message, 1},
        {"kindsieve", {}, entry + malformed, "", "kindsieve" + full + "kindsieve" + malformed_message, 1},
        // Nothing to write, so nothing fails.
        {"kindsieve", {}, "10 20000 0 0 0 0 0 0 0\n", "", "", 0},
        {"reprise", {"0", "0"}, entry, "", "", 0},
        {"driftgen", {"1", "0", "5", "5", "0", "0"}, "", "", "", 0},
    };
    // Runs that fail only at the final flush, and --help and --version.
    for (const short_run& run : short_runs) rows.push_back({run.program, run.args, run.in, "", run.program + full, 1});
    for (const std::string& program : programs) {
        rows.push_back({program, {"--help"}, "", "", program + full, 1});
        rows.push_back({program, {"--version"}, "", "", program + full, 1});
    }
    run_options how;
    how.stdout_path = "/dev/full";
    how.timeout_seconds = 30;
    expect_rows(rows, how);
}

// Endless runs whose reader stops once it has the row's stdout.
std::vector<process_row> endless_runs(const std::string& err_suffix, int status) {
    auto err = [&](const std::string& program) { return err_suffix.empty() ? "" : program + err_suffix; };
    const std::string entries = repeated(entry, 200000);  // a few MB: more than the widest pipe holds
    return {
        {"orbitgen", {"0", "1", "0", "2147483647"}, "", baseline_output("orbitgen", {"0", "1", "0", "300"}).substr(0, 5000),
         err("orbitgen"), status},
        {"driftgen", {"1", "0", "-2147483648", "2147483647", "0.3", "0.3"}, "",
         baseline_output("driftgen", {"1", "0", "-2147483648", "-2147480000", "0.3", "0.3"}).substr(0, 100000),
         err("driftgen"), status},
        {"reprise", {"0", "2147483647"}, entry, entry, err("reprise"), status},
        {"pullback", {"0"}, entries, entry, err("pullback"), status},
        {"kindsieve", {}, entries, entry, err("kindsieve"), status},
    };
}

TEST(EveryProgram, AReaderThatStopsEndsTheRunQuietlyBySigpipe) {
    run_options how;
    how.stdout_limit = 1;  // each row's stdout
    how.timeout_seconds = 30;
    expect_rows(endless_runs("", 128 + SIGPIPE), how);
}

TEST(EveryProgram, WithSigpipeIgnoredAReaderThatStopsIsAWriteError) {
    run_options how;
    how.stdout_limit = 1;
    how.ignore_sigpipe = true;
    how.timeout_seconds = 30;
    expect_rows(endless_runs(": write error: Broken pipe\n", 1), how);
}

TEST(EveryProgram, ClosedStandardOutputIsAWriteError) {
    std::vector<process_row> rows;
    for (const short_run& run : short_runs) {
        rows.push_back({run.program, run.args, run.in, "", run.program + ": write error: Bad file descriptor\n", 1});
    }
    for (const std::string& program : programs) {
        rows.push_back({program, {"--version"}, "", "", program + ": write error: Bad file descriptor\n", 1});
    }
    run_options how;
    how.close_stdout = true;
    expect_rows(rows, how);
}

// The generators never read their input, so it may be anything.
TEST(EveryProgram, StandardInputThatCannotBeReadIsAReadError) {
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "a directory");
        const std::string reason = closed ? "Bad file descriptor" : "Is a directory";
        std::vector<process_row> rows;
        for (const short_run& run : short_runs) {
            bool reads = run.program != "orbitgen" && run.program != "driftgen";
            rows.push_back({run.program, run.args, "", reads ? "" : baseline_output(run.program, run.args),
                            reads ? run.program + ": read error: " + reason + "\n" : "", reads ? 1 : 0});
        }
        run_options how;
        how.close_stdin = closed;
        how.stdin_path = closed ? "" : "/";
        expect_rows(rows, how);
    }
}

}  // namespace
