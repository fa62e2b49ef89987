/*
 * Runs cuecheck as a child process and checks its exit status and what it writes, mostly against
 * the exact text expected. The fixed cases are tables handed to expect_rows, with summary()
 * building the closing line for each input. One test instead feeds the same random scripts, most
 * of them damaged by mutated(), to cuecheck and to pullback, and requires both to place the first
 * error on the same line with the same message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "process_runner.h"
#include "process_table.h"
#include "script_samples.h"

namespace {

using namespace cuekit::testing;

// An entry that draws neither error nor warning, so in the tables below each message comes from
// the text around it. It carries its own line feed: good + good is two lines, while text put
// directly before it shares its line.
const std::string good = "1 250 40 35 -35 -0.785398 0.300000 0.310000 1\n";

// Only a count of exactly one takes the singular, so zero reads as a plural: summary("<stdin>", 1,
// 0, 2) gives "<stdin>: 1 entry, 0 errors, 2 warnings".
std::string summary(const std::string& file, int entries, int errors, int warnings) {
    auto counted = [](int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
    return file + ": " + counted(entries, "entry", "entries") + ", " + counted(errors, "error", "errors") + ", " +
           counted(warnings, "warning", "warnings") + "\n";
}

// After an error the rest of that line is dropped and a new entry begins on the next. A broken
// entry still uses up a number but is not counted as read: in "every broken line" the failures are
// entries 1 and 3, while the summary counts only the two good lines.
TEST(Cuecheck, ReportsErrorsAndResumesOnTheNextLine) {
    // An integer field stops at a dot, so a misplaced real is read as two numbers and shifts the
    // fields after it. With -35.5 in field y, y takes -35, angle takes .5, and each later number
    // lands one field late until flag takes the 0 of 0.310000. The failure then shows at ".310000"
    // as kind of entry 2, and the message has to point back to column 9, where the shift began.
    expect_rows("cuecheck", {
        {"clean canonical lines", {}, good + good, "", summary("<stdin>", 2, 0, 0), 0},
        {"empty input", {}, "", "", summary("<stdin>", 0, 0, 0), 0},
        {"white space only", {}, " \n\t\r\n", "", summary("<stdin>", 0, 0, 0), 0},
        {"a word, then a good line", {}, good + "1 2 3 four 5 6 7 8 9\n" + good, "",
         "<stdin>:2:7: error: entry 2: field x: expected an integer, found \"four 5 6 7 8 9\"\n" +
             summary("<stdin>", 2, 1, 0), 1},
        {"every broken line, once each", {}, "x\n" + good + "1 2\ny 3\n" + good, "",
         "<stdin>:1:1: error: entry 1: field kind: expected an integer, found \"x\"\n"
         "<stdin>:4:1: error: entry 3: field d: expected an integer, found \"y 3\"\n" + summary("<stdin>", 2, 2, 0), 1},
        {"a real in an integer field: the column of the real", {}, good + "1 150.5 0 0 1 0 0 0 0\n", "",
         "<stdin>:2:3: error: entry 2: field d: expected an integer, found \".5 0 0 1 0 0 0 0\"; '.5' left over from "
         "\"150.5\" in field time of entry 2?\n" + summary("<stdin>", 1, 1, 0), 1},
        {"a real as flag: the next entry fails", {}, "1 2 3 4 5 0.000000 0.000000 0.000000 9.5\n", "",
         "<stdin>:1:38: error: entry 2: field kind: expected an integer, found \".5\"; '.5' left over from \"9.5\" in "
         "field flag of entry 1?\n" + summary("<stdin>", 1, 1, 0), 1},
        {"the first number read as two, named", {}, "1 2 3 4 -35.5 -0.785398 0.300000 0.310000 1\n", "",
         "<stdin>:1:12: warning: entry 1: field angle: \".5\" is not as the programs write it: 0.500000\n"
         "<stdin>:1:9: error: entry 2: field kind: expected an integer, found \".310000 1\"; '.310000' left over from "
         "\"0.310000\" in field flag of entry 1, after \"-35.5\" at column 9 was read as two numbers (fields y and "
         "angle of entry 1)?\n" + summary("<stdin>", 1, 1, 1), 1},
        {"out of range", {}, "1 99999999999 0 0 0 0 0 0 0\n0 0 0 0 0 1e999 0 0 0\n", "",
         "<stdin>:1:3: error: entry 1: field time: integer out of range, found \"99999999999\"\n"
         "<stdin>:2:11: error: entry 2: field angle: real out of range, found \"1e999\"\n" + summary("<stdin>", 0, 2, 0), 1},
        {"cut short at the end", {}, good + "1 2 3\n4", "",
         "<stdin>:3:1: error: entry 2 ends after 4 of 9 fields\n" + summary("<stdin>", 1, 1, 0), 1},
        {"CR-LF and odd bytes quoted as the reader quotes them", {}, "1 2 \t\x01\"\\z\r\n", "",
         "<stdin>:1:6: error: entry 1: field d: expected an integer, found \"\\x01\\\"\\\\z\"\n" +
             summary("<stdin>", 0, 1, 0), 1},
    });
}

// A warning leaves the entry counted and the status 0, unless --strict is given. The test is
// whether the number, printed again, gives the same text: 12345678901234567890.000000 is no exact
// double and comes back ending in 7168, while 100000000000000000000.000000 is exact and passes.
// Warnings of an entry that later fails are dropped, so "+1 +2 x" reports the error alone and
// counts 0 warnings.
TEST(Cuecheck, WarnsOfTextTheProgramsDoNotWrite) {
    expect_rows("cuecheck", {
        {"number forms", {}, "+5 007 -0 0 1 1e3 0x1p4 .5 1\n", "",
         "<stdin>:1:1: warning: entry 1: field kind: \"+5\" is not as the programs write it: 5\n"
         "<stdin>:1:4: warning: entry 1: field time: \"007\" is not as the programs write it: 7\n"
         "<stdin>:1:8: warning: entry 1: field d: \"-0\" is not as the programs write it: 0\n"
         "<stdin>:1:15: warning: entry 1: field angle: \"1e3\" is not as the programs write it: 1000.000000\n"
         "<stdin>:1:19: warning: entry 1: field zx: \"0x1p4\" is not as the programs write it: 16.000000\n"
         "<stdin>:1:25: warning: entry 1: field zy: \".5\" is not as the programs write it: 0.500000\n" +
             summary("<stdin>", 1, 0, 6), 0},
        {"not six decimals, nan, inf", {}, "0 0 0 0 0 0.1234567 nan -inf 0\n", "",
         "<stdin>:1:11: warning: entry 1: field angle: \"0.1234567\" is not as the programs write it: 0.123457\n"
         "<stdin>:1:21: warning: entry 1: field zx: \"nan\" reads as not-a-number\n"
         "<stdin>:1:25: warning: entry 1: field zy: \"-inf\" reads as an infinity\n" + summary("<stdin>", 1, 0, 3), 0},
        {"written forms of every size", {}, "-2147483648 2147483647 0 -1 10 -0.000000 123456789012.000000 "
         "100000000000000000000.000000 0\n", "", summary("<stdin>", 1, 0, 0), 0},
        {"a long real printed back otherwise", {}, "0 0 0 0 0 12345678901234567890.000000 0.000000 0.000000 0\n", "",
         "<stdin>:1:11: warning: entry 1: field angle: \"12345678901234567890.000000\" is not as the programs write it: "
         "12345678901234567168.000000\n" + summary("<stdin>", 1, 0, 1), 0},
        {"entries over lines and sharing lines", {}, "1 2 3\n4 5 0.000000 0.000000 0.000000 6 " + good, "",
         "<stdin>:1:1: warning: entry 1 runs over lines 1 to 2\n"
         "<stdin>:2:34: warning: entry 2 starts on the line where entry 1 ends\n" + summary("<stdin>", 2, 0, 2), 0},
        {"a canonical line after an entry on its line", {}, "1 2 3 4 5 0.000000 0.000000 0.000000 6 " + good + good, "",
         "<stdin>:1:40: warning: entry 2 starts on the line where entry 1 ends\n" + summary("<stdin>", 3, 0, 1), 0},
        {"--strict: warnings fail", {"--strict"}, "+1 0 0 0 0 0.000000 0.000000 0.000000 0\n", "",
         "<stdin>:1:1: warning: entry 1: field kind: \"+1\" is not as the programs write it: 1\n" +
             summary("<stdin>", 1, 0, 1), 1},
        {"the warnings of a broken entry are not given", {}, "+1 +2 x\n", "",
         "<stdin>:1:7: error: entry 1: field d: expected an integer, found \"x\"\n" + summary("<stdin>", 0, 1, 0), 1},
    });
}

TEST(Cuecheck, CountsWarningsPastTheFirstFive) {
    // Twelve entries with one warning each, all of the same kind, since the limit on shown
    // messages is counted for a kind of warning. Line i + 1 holds the kind "+i", which is why the
    // expected text below pairs entry i + 1 with the value i.
    std::string text;
    for (int i = 0; i < 12; ++i) text += "+" + std::to_string(i) + " 0 0 0 0 0.000000 0.000000 0.000000 0\n";
    std::string expected;
    for (int i = 0; i < 5; ++i) {
        expected += "<stdin>:" + std::to_string(i + 1) + ":1: warning: entry " + std::to_string(i + 1) +
                    ": field kind: \"+" + std::to_string(i) + "\" is not as the programs write it: " + std::to_string(i) + "\n";
    }
    // 12 warnings less the 5 shown leaves 7. The summary still counts all 12.
    expected += "<stdin>: ... and 7 more such warnings (integers not as the programs write them)\n";
    expect_rows("cuecheck", {{"twelve plus signs", {}, text, "", expected + summary("<stdin>", 12, 0, 12), 0}});
}

// Gives each test its own new directory, so file names cannot clash between tests or between runs
// at the same time.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal. It is copied to dir only after the call.
        char pattern[] = "/tmp/cuecheck_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    // The returned path is ready for a child process: the unnamed stream is destroyed at the end
    // of its statement, which flushes and closes the file. Binary mode keeps the bytes as given.
    std::string file(const std::string& name, const std::string& text) {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string dir;
};

TEST_F(Files, TakesFileOperandsAndStandardInput) {
    // The file named "-" is passed by its full path, so its operand differs from the bare "-" that
    // stands for standard input in the first row.
    std::string a = file("a.txt", good), b = file("b.txt", "1 2 x\n"), dash = file("-", good + good);
    // A file that cannot be opened gets a message but no summary, and the files after it are still
    // read. A directory does open and fails on reading, so it gets a summary with one error. An
    // unknown option gives status 2 before anything is read: a.txt stands before --bogus, yet no
    // summary of it appears.
    expect_rows("cuecheck", {
        {"two files and stdin", {a, "-", b}, good, "",
         summary(a, 1, 0, 0) + summary("<stdin>", 1, 0, 0) + b + ":1:5: error: entry 1: field d: expected an integer, "
         "found \"x\"\n" + summary(b, 0, 1, 0), 1},
        {"a file that is missing, then one that is not", {dir + "/none", a}, "", "",
         "cuecheck: " + dir + "/none: No such file or directory\n" + summary(a, 1, 0, 0), 1},
        {"a directory", {dir}, "", "", "cuecheck: " + dir + ": read error: Is a directory\n" + summary(dir, 0, 1, 0), 1},
        {"-- ends the options", {"--", "--strict"}, "", "", "cuecheck: --strict: No such file or directory\n", 1},
        {"a file named -", {"--", dash}, "", "", summary(dash, 2, 0, 0), 0},
        {"an unknown option", {a, "--bogus"}, "", "", "cuecheck: unknown option: --bogus\n", 2},
        {"a short unknown option", {"-x"}, "", "", "cuecheck: unknown option: -x\n", 2},
    });
}

TEST(Cuecheck, StandardOptions) {
    run_result help = run_program(program_path("cuecheck"), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // rfind with position 0 can match only at the start, so this asks whether the help begins with
    // the usage line.
    EXPECT_EQ(help.out.rfind("usage: cuecheck [--strict] [FILE...]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("example: "), std::string::npos) << help.out;
    run_result version = run_program(program_path("cuecheck"), {"--version"});
    EXPECT_EQ(version.out, version_text("cuecheck"));
    EXPECT_EQ(version.status, 0);
    run_options full;
    // Writes to /dev/full fail with "No space left on device", so this shows that help which could
    // not be written does not end in status 0.
    full.stdout_path = "/dev/full";
    run_result failed = run_program(program_path("cuecheck"), {"--help"}, full);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "cuecheck: write error: No space left on device\n");
}

// Mutations of a script of the kinds people and programs get wrong.
std::string mutated(std::string text, std::mt19937_64& random) {
    // n must not be zero, as it is the divisor. The calls below pass a constant, the length of a
    // fixed list, or size() + 1.
    auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    static const char* const bytes = "0123456789.-+eExXpPnNaAiIfF \n\t\r\v";
    // Integers just past both ends of 32 bits, reals beyond the range of a double (0x1p1024 is the
    // first power of two too large), reals that an integer field would split, and beginnings of
    // numbers with nothing after them.
    static const char* const numbers[] = {"2147483648", "-2147483649", "99999999999", "1e309", "-1e400", "0x1p1024",
                                          "9.5", "-0.5", "150.5", "1e", "0x", "nan(", "infinit", "+", "-", "."};
    int steps = 1 + static_cast<int>(pick(3));
    for (int s = 0; s < steps; ++s) {
        // The position may be one past the last byte. That is valid for erase, insert and resize,
        // but not for overwriting a byte, hence the size checks in cases 2 and 3.
        std::size_t at = text.empty() ? 0 : pick(text.size() + 1);
        // Cases 0 to 5 take six of the nine draws and the default the other three, so a third of
        // the steps replace a number.
        switch (pick(9)) {
            case 0: text.erase(at, 1 + pick(3)); break;
            case 1: text.insert(at, 1, bytes[pick(std::strlen(bytes))]); break;
            case 2: if (at < text.size()) text[at] = bytes[pick(std::strlen(bytes))]; break;
            case 3: if (at < text.size()) text[at] = static_cast<char>(pick(256)); break;
            case 4:  // a blank becomes a line feed, or a line feed a blank
                cuekit::testing::swap_blank_and_line_feed(text, at, pick(2) != 0);
                break;
            // Cuts off everything from here on, which often leaves an entry unfinished at the end
            // of input.
            case 5: text.resize(at); break;
            default:  // a number replaced
                cuekit::testing::replace_number(text, at, [&] { return std::string(numbers[pick(std::size(numbers))]); });
                break;
        }
    }
    return text;
}

// "<stdin>:L:C: error: MESSAGE" of cuecheck against "pullback: line L: MESSAGE"
// of the reader every program uses: the same line and, but for the likely
// cause that cuecheck adds, the same message.
TEST(Cuecheck, FindsAnErrorExactlyWhereTheProgramsStop) {
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937_64 random(20261219);
    int clean = 0, broken = 0;
    for (int round = 0; round < 1500; ++round) {
        std::uint64_t seed = random();
        // Now and then a script long enough to cross the buffers.
        std::size_t count = round % 100 == 50 ? 4000 : 1 + random() % 12;
        // The kind of script goes by threes and the unchanged rounds by tens, so the unchanged
        // ones cover all three kinds: round 9 is canonical, 19 messy, 29 suite-like.
        sample_script base = round % 3 == 0   ? canonical_script(seed, count)
                             : round % 3 == 1 ? messy_script(seed, count)
                                              : suite_like_script(seed, count);
        std::string input = round % 10 == 9 ? base.text : mutated(base.text, random);
        run_options options;
        options.stdin_text = input;
        run_result reader = run_program(program_path("pullback"), {"0"}, options);
        run_result check = run_program(program_path("cuecheck"), {}, options);
        std::string what = "round " + std::to_string(round) + ", input:\n" + input + "\n--- pullback ---\n" +
                           describe(reader) + "\n--- cuecheck ---\n" + describe(check);
        // Any other status, such as that of a crash, would make the comparison below meaningless.
        ASSERT_TRUE(reader.status == 0 || reader.status == 1) << what;
        ASSERT_EQ(check.status, reader.status) << what;
        if (reader.status == 0) {
            ++clean;
            EXPECT_EQ(check.err.find(": error: "), std::string::npos) << what;
            continue;
        }
        ++broken;
        const std::string prefix = "pullback: line ";
        ASSERT_EQ(reader.err.rfind(prefix, 0), 0u) << what;
        std::size_t colon = reader.err.find(": ", prefix.size());
        std::string line = reader.err.substr(prefix.size(), colon - prefix.size());
        std::string message = reader.err.substr(colon + 2, reader.err.size() - colon - 3);
        // Only the first error is compared, because pullback stops there while cuecheck goes on
        // and may report more.
        std::size_t e = check.err.find(": error: ");
        ASSERT_NE(e, std::string::npos) << what;
        // Warnings may stand on lines before the error, so look back for the start of its own
        // line. Finding no line feed means that the error is on the first line.
        std::size_t start = check.err.rfind('\n', e);
        start = start == std::string::npos ? 0 : start + 1;
        std::string location = check.err.substr(start, e - start);
        // 9 is the length of ": error: ".
        std::string ours = check.err.substr(e + 9, check.err.find('\n', e) - e - 9);
        // Cutting at the last colon drops the column, which pullback does not give: "<stdin>:2:7"
        // becomes "<stdin>:2".
        EXPECT_EQ(location.substr(0, location.rfind(':')), "<stdin>:" + line) << what;
        // What follows the shared message must be nothing or the start of a likely cause, as in ";
        // '.5' left over from". Any other longer text fails.
        EXPECT_TRUE(ours.rfind(message, 0) == 0 && (ours.size() == message.size() || ours.compare(message.size(), 3, "; '") == 0))
            << what;
    }
    // Both outcomes must be well represented for the comparison to mean much.
    EXPECT_GT(clean, 200);
    EXPECT_GT(broken, 500);
}

TEST(Cuecheck, LongTokensAndBlankRunsAcrossTheBuffer) {
    // Just over three million zeros before a 7 still make the value 7, so the length alone must
    // not count as out of range. The warning quotes only the first 40 digits. The last row has
    // 70000 line feeds before its entry, to check that the line number stays right.
    std::string zeros(3u << 20, '0');
    std::string blanks(3u << 20, ' ');
    const std::vector<process_case> rows = {
        {"an integer of three million digits", {}, "1 " + zeros + "7 0 0 0 0.000000 0.000000 0.000000 0\n", "",
         "<stdin>:1:3: warning: entry 1: field time: \"" + zeros.substr(0, 40) + "\"... is not as the programs write it: 7\n" +
             summary("<stdin>", 1, 0, 1), 0},
        {"three million blanks inside an entry", {}, "1 2 3" + blanks + "4 5 0.000000 0.000000 0.000000 6\n", "",
         summary("<stdin>", 1, 0, 0), 0},
        {"a long line of entries", {}, std::string(std::size_t{70000}, '\n') + "0 0 0 0 0 0.000000 0.000000 0.000000 x\n",
         "", "<stdin>:70001:38: error: entry 1: field flag: expected an integer, found \"x\"\n" + summary("<stdin>", 0, 1, 0), 1},
    };
    // The inputs are too long to print on failure.
    for (const process_case& row : rows) {
        run_options options;
        options.stdin_text = row.in;
        run_result r = run_program(program_path("cuecheck"), row.args, options);
        EXPECT_TRUE(r.err == row.err && r.out.empty() && r.status == row.status) << row.what << "\n" << r.err.substr(0, 2000);
    }
}

}  // namespace
