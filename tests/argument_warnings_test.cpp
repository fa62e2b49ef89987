// Every program as a process, given arguments it ignores or reads only in
// part: the output is what the numbers read give, and standard error says
// what was ignored and what each argument was read as.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_table.h"

namespace {

using namespace cuekit::testing;

// An entry at the time, late enough for pullback to move it.
std::string at(int time) { return "1 " + std::to_string(time) + " 40 35 -35 -0.785398 0.300000 0.310000 1\n"; }

const std::string pullback_note = ": scripts are read from standard input\n";

TEST(ArgumentWarnings, TextThatIsNotWhollyANumber) {
    // Each conversion goes on with the leading number of the text, or 0.
    expect_rows({
        // letters
        {"pullback", {"abc"}, at(9000), at(9000), "pullback: <amount> 'abc' is not a number; read as 0\n", 0},
        // an option
        {"pullback", {"--bogus"}, at(9000), at(9000), "pullback: <amount> '--bogus' is not a number; read as 0\n", 0},
        // a short option
        {"pullback", {"-h"}, at(9000), at(9000), "pullback: <amount> '-h' is not a number; read as 0\n", 0},
        // an exponent in an integer
        {"pullback", {"1e3"}, at(9000), at(8999), "pullback: <amount> '1e3' is not a number; read as 1\n", 0},
        // a real for an integer
        {"pullback", {"2.9"}, at(9000), at(8998), "pullback: <amount> '2.9' is not a number; read as 2\n", 0},
        // hexadecimal
        {"pullback", {"0x10"}, at(9000), at(9000), "pullback: <amount> '0x10' is not a number; read as 0\n", 0},
        // a trailing letter
        {"pullback", {"5x"}, at(9000), at(8995), "pullback: <amount> '5x' is not a number; read as 5\n", 0},
        // trailing white space
        {"pullback", {"5 "}, at(9000), at(8995), "pullback: <amount> '5 ' is not a number; read as 5\n", 0},
        // a sign alone
        {"pullback", {"-"}, at(9000), at(9000), "pullback: <amount> '-' is not a number; read as 0\n", 0},
        // empty text
        {"pullback", {""}, at(9000), at(9000), "pullback: <amount> '' is not a number; read as 0\n", 0},
        // a line feed shown as an escape
        {"pullback", {"7\nx"}, at(9000), at(8993), "pullback: <amount> '7\\nx' is not a number; read as 7\n", 0},
        // <time>
        {"reprise", {"x", "1"}, at(5), at(0), "reprise: <time> 'x' is not a number; read as 0\n", 0},
        // <num>
        {"reprise", {"0", "abc"}, at(5), "", "reprise: <num> 'abc' is not a number; read as 0\n", 0},
        // both, in order
        {"reprise", {"1k", "2x"}, at(5), at(1) + at(26), "reprise: <time> '1k' is not a number; read as 1\nreprise: <num> '2x' is not a number; read as 2\n", 0},
        // driftgen writes nothing where <start> is not below <len>, so these show the warnings alone.
        // an integer
        {"driftgen", {"1", "d", "0", "0", "0", "0"}, "", "", "driftgen: <d> 'd' is not a number; read as 0\n", 0},
        // reals cut short
        {"driftgen", {"1", "0", "0", "0", "0.3x", "1e"}, "", "", "driftgen: <zx> '0.3x' is not a number; read as 0.3\ndriftgen: <zy> '1e' is not a number; read as 1\n", 0},
        // reals without a number
        {"driftgen", {"1", "0", "0", "0", "abc", ""}, "", "", "driftgen: <zx> 'abc' is not a number; read as 0\ndriftgen: <zy> '' is not a number; read as 0\n", 0},
        // the value read shown in full
        {"driftgen", {"1", "0", "0", "0", ".1234567890123x", "-2.5e-300,"}, "", "", "driftgen: <zx> '.1234567890123x' is not a number; read as 0.1234567890123\ndriftgen: <zy> '-2.5e-300,' is not a number; read as -2.5e-300\n", 0},
        // infinity with more after it
        {"driftgen", {"1", "0", "0", "0", "inf x", "nan(1)x"}, "", "", "driftgen: <zx> 'inf x' is not a number; read as inf\ndriftgen: <zy> 'nan(1)x' is not a number; read as nan\n", 0},
        // every argument
        {"orbitgen", {"a", "1.5", "-", "0x1"}, "", "", "orbitgen: <start> 'a' is not a number; read as 0\norbitgen: <t> '1.5' is not a number; read as 1\norbitgen: <d> '-' is not a number; read as 0\norbitgen: <len> '0x1' is not a number; read as 0\n", 0},
    });
}

TEST(ArgumentWarnings, WholeNumbersAreReadQuietly) {
    expect_rows({
        // a sign
        {"pullback", {"+12"}, at(9000), at(8988), "", 0},
        // leading white space, as atoi takes it
        {"pullback", {" \t-12"}, at(9000), at(9012), "", 0},
        // leading zeros
        {"pullback", {"-0012"}, at(9000), at(9012), "", 0},
        // every form strtod reads
        {"driftgen", {"1", "0", "0", "0", " 1e3", "-0x1p-2"}, "", "", "", 0},
        // infinity and not a number
        {"driftgen", {"1", "0", "0", "0", "-INFINITY", "nan(1)"}, "", "", "", 0},
        // negative numbers are arguments
        {"orbitgen", {"-5", "-1", "-7", "-9"}, "", "", "", 0},
    });
}

TEST(ArgumentWarnings, ExtraArgumentsAreIgnoredOneLineEach) {
    expect_rows({
        // a file name
        {"pullback", {"1000", "scene.txt"}, at(9000), at(8000), "pullback: ignoring extra argument 'scene.txt'" + pullback_note, 0},
        // an option after the amount
        {"pullback", {"1000", "--help"}, at(9000), at(8000), "pullback: ignoring extra argument '--help'" + pullback_note, 0},
        // two
        {"pullback", {"1000", "7", ""}, at(9000), at(8000), "pullback: ignoring extra argument '7'" + pullback_note + "pullback: ignoring extra argument ''" + pullback_note, 0},
        // a third
        {"reprise", {"0", "1", "x"}, at(5), at(0), "reprise: ignoring extra argument 'x': scripts are read from standard input\n", 0},
        // any argument
        {"kindsieve", {"x"}, at(20000), at(20000), "kindsieve: ignoring extra argument 'x': scripts are read from standard input\n", 0},
        // a number
        {"kindsieve", {"10"}, "", "", "kindsieve: ignoring extra argument '10': scripts are read from standard input\n", 0},
        // a fifth
        {"orbitgen", {"0", "1", "0", "0", "x"}, "", "", "orbitgen: ignoring extra argument 'x'\n", 0},
        // a seventh and eighth
        {"driftgen", {"1", "0", "0", "0", "0", "0", "7", "8"}, "", "", "driftgen: ignoring extra argument '7'\ndriftgen: ignoring extra argument '8'\n", 0},
        // Extras are named first, then the arguments taken, in order.
        // both kinds
        {"orbitgen", {"q", "1", "0", "0", "99999999999"}, "", "", "orbitgen: ignoring extra argument '99999999999'\norbitgen: <start> 'q' is not a number; read as 0\n", 0},
    });
}

TEST(ArgumentWarnings, DoubleDashEndsTheOptions) {
    expect_rows({
        // before the amount
        {"pullback", {"--", "1000"}, at(9000), at(8000), "", 0},
        // before a negative amount
        {"pullback", {"--", "-1000"}, at(9000), at(10000), "", 0},
        // --help after it is an argument
        {"pullback", {"--", "--help"}, at(9000), at(9000), "pullback: <amount> '--help' is not a number; read as 0\n", 0},
        // a second one is an argument
        {"pullback", {"--", "--"}, at(9000), at(9000), "pullback: <amount> '--' is not a number; read as 0\n", 0},
        // after the amount it is an extra
        {"pullback", {"1000", "--"}, at(9000), at(8000), "pullback: ignoring extra argument '--'" + pullback_note, 0},
        // alone it leaves no amount
        {"pullback", {"--"}, at(9000), "", "usage: pullback <amount>\n", 2},
        // alone
        {"kindsieve", {"--"}, at(20000), at(20000), "", 0},
        // then an argument
        {"kindsieve", {"--", "--version"}, at(20000), at(20000), "kindsieve: ignoring extra argument '--version': scripts are read from standard input\n", 0},
        // before both
        {"reprise", {"--", "0", "1"}, at(5), at(0), "", 0},
        // before four
        {"orbitgen", {"--", "0", "1", "0", "0"}, "", "", "", 0},
    });
}

TEST(ArgumentWarnings, UsageErrorsStayAsTheyWere) {
    // Too few arguments: the usage line alone, whatever the text given.
    expect_rows({
        // one argument, not a number
        {"reprise", {"x"}, at(5), "", "usage: reprise <time> <num>\n", 2},
        // three arguments
        {"orbitgen", {"a", "b", "c"}, "", "", "usage: orbitgen <start> <t> <d> <len>\n", 2},
        // five after --
        {"driftgen", {"--", "1", "2", "3", "4", "5"}, "", "", "usage: driftgen <t> <d> <start> <len> <zx> <zy>\n", 2},
        // Out of range stops the program, after the warnings for the arguments before.
        // out of range with more text
        {"pullback", {"99999999999x"}, at(9000), "", "pullback: <amount> out of range: 99999999999x\n", 2},
        // out of range after a word
        {"orbitgen", {"abc", "1", "0", "99999999999"}, "", "", "orbitgen: <start> 'abc' is not a number; read as 0\norbitgen: <len> out of range: 99999999999\n", 2},
    });
}

}  // namespace
