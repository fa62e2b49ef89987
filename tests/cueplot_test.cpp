/*
 * Runs cueplot as a child process and checks its status, its messages and a few marks of the
 * picture: how the SVG begins and ends, and its title line. The title names the inputs and counts
 * the entries, so it serves as the evidence of what was read. Status 0 stands for success, 1 for a
 * failure to read or write, and 2 for wrong usage. After a read failure a whole picture is still
 * required.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cuekit/version.h"
#include "process_runner.h"
#include "process_table.h"

namespace {

using namespace cuekit::testing;

// Used in two ways: the help on standard output must begin with it, and each usage error must end
// with it on standard error.
const std::string usage = "usage: cueplot [--html] [--size WxH] [FILE...]\n";
// Its time field is 250, so titles of pictures made from copies of it say "time 250 to 250".
const std::string entry = "1 250 40 35 -35 -0.785398 0.300000 0.310000 1\n";

// The text of the picture's title line, as the SVG holds it.
std::string title_of(const std::string& svg) {
    // Found by its id, so that other text elements are not taken for it. The result keeps its SVG
    // escapes, and a missing title gives a text that no expected title equals.
    std::size_t at = svg.find("<text id=\"title\"");
    if (at == std::string::npos) return "(no title)";
    std::size_t begin = svg.find('>', at) + 1;
    return svg.substr(begin, svg.find("</text>", begin) - begin);
}

// Looks only at the two ends: output cut short lacks the closing tag. The size test keeps size() -
// 7 from wrapping below zero, 7 being the length of "</svg>" and its line feed.
bool is_whole_svg(const std::string& out) {
    return out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0) == 0 && out.size() > 7 &&
           out.compare(out.size() - 7, 7, "</svg>\n") == 0;
}

run_options with_input(const std::string& text) {
    run_options options;
    options.stdin_text = text;
    return options;
}

// A scratch file that goes away with the test.
struct scratch_file {
    std::string path;
    // The file is written and closed here, so a child process can read it at once. All share one
    // directory, so two that live at the same time need different names.
    scratch_file(const std::string& name, const std::string& text) : path(::testing::TempDir() + name) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // Runs also when an ASSERT leaves the test early.
    ~scratch_file() { std::remove(path.c_str()); }
};

TEST(Cueplot, AnswersHelpVersionAndUsageErrorsAsTheSuiteDoes) {
    run_result help = run_program(program_path("cueplot"), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");

    // --help is answered as the first argument but is unknown after the operand "-". A usage error
    // leaves standard output empty, even with a good entry waiting on standard input.
    expect_rows("cueplot", {
        {"version", {"--version"}, "", version_text("cueplot"), "", 0},
        {"unknown option", {"--bogus"}, entry, "", "cueplot: unknown option: --bogus\n" + usage, 2},
        {"a single dash letter is an option too", {"-x"}, entry, "", "cueplot: unknown option: -x\n" + usage, 2},
        {"--help after an operand is an option like another", {"-", "--help"}, entry, "",
         "cueplot: unknown option: --help\n" + usage, 2},
        {"--size without a value", {"--size"}, entry, "",
         "cueplot: bad --size: (missing) (WxH, from 480x320 to 8000x8000)\n" + usage, 2},
    });
    // Sizes out of range, with a part missing, or with a sign, a blank, a capital X or a second x.
    // The last one fails for its trailing x and not for its leading zeros, since 0960x0540 is
    // accepted below.
    for (const char* size : {"10x10", "960", "960x", "x540", "960x540x", "960X540", "99999x540", "960x8001",
                             "-960x540", "+960x540", " 960x540", "960x 540", "0960x0540x"}) {
        run_result r = run_program(program_path("cueplot"), {"--size", size}, with_input(entry));
        EXPECT_TRUE(r.status == 2 && r.out.empty() &&
                    r.err == "cueplot: bad --size: " + std::string(size) + " (WxH, from 480x320 to 8000x8000)\n" + usage)
            << size << "\n" << describe(r);
    }
    // Both limits are themselves allowed, and the value may follow as its own argument or after an
    // equals sign.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--size", "480x320"}, {"--size=8000x8000"}, {"--size", "0960x0540"}}) {
        run_result r = run_program(program_path("cueplot"), args, with_input(entry));
        EXPECT_TRUE(r.status == 0 && is_whole_svg(r.out) && r.err.empty()) << args.back() << "\n" << describe(r);
    }
}

TEST(Cueplot, ReadsFileOperandsAndStandardInputInTurn) {
    scratch_file two("cueplot_two.txt", entry + entry);
    run_options options;
    // Three entries here against two in the file, so the count tells which input was read. The
    // last row reads the file twice: 2 + 3 + 2 = 7.
    options.stdin_text = entry + entry + entry;
    struct row {
        std::vector<std::string> args;
        std::string title;
    };
    for (const row& r : std::vector<row>{
             {{}, "standard input: 3 entries, time 250 to 250"},
             {{"-"}, "standard input: 3 entries, time 250 to 250"},
             {{two.path}, two.path + ": 2 entries, time 250 to 250"},
             {{two.path, "-", two.path}, two.path + ", standard input, " + two.path + ": 7 entries, time 250 to 250"},
         }) {
        run_result result = run_program(program_path("cueplot"), r.args, options);
        EXPECT_TRUE(result.status == 0 && result.err.empty() && is_whole_svg(result.out)) << describe(result);
        EXPECT_EQ(title_of(result.out), r.title);
    }
}

// Reading ends at the first failure, but the title still lists all operands. With good, bad, good
// it counts 2 entries: one from the first file and one before the broken line, with the third file
// left unread. The message numbers lines and entries within the file, so it says entry 2 although
// it would be the third overall.
TEST(Cueplot, DrawsWhatWasReadBeforeAFailureAndSaysWhere) {
    scratch_file good("cueplot_good.txt", entry);
    scratch_file bad("cueplot_bad.txt", entry + "1 2 x\n" + entry);
    struct row {
        const char* what;
        std::vector<std::string> args;
        std::string in, err, title;
    };
    for (const row& r : std::vector<row>{
             {"a file that cannot be opened", {"nofile.txt"}, "", "cueplot: nofile.txt: No such file or directory\n",
              "nofile.txt: 0 entries"},
             {"reading stops there", {good.path, "nofile.txt", good.path}, "",
              "cueplot: nofile.txt: No such file or directory\n",
              good.path + ", nofile.txt, " + good.path + ": 1 entry, time 250 to 250"},
             {"after --, an option is a file name", {"--", "--html"}, "",
              "cueplot: --html: No such file or directory\n", "--html: 0 entries"},
             {"a directory", {"/"}, "", "cueplot: /: read error: Is a directory\n", "/: 0 entries"},
             {"a bad entry on standard input", {}, entry + "1 2 x\n" + entry,
              "cueplot: line 2: entry 2: field d: expected an integer, found \"x\"\n",
              "standard input: 1 entry, time 250 to 250"},
             {"a bad entry in a file is named with it", {good.path, bad.path, good.path}, "",
              "cueplot: " + bad.path + ": line 2: entry 2: field d: expected an integer, found \"x\"\n",
              good.path + ", " + bad.path + ", " + good.path + ": 2 entries, time 250 to 250"},
             {"an entry cut short", {}, entry + "1 2 3", "cueplot: line 2: entry 2 ends after 3 of 9 fields\n",
              "standard input: 1 entry, time 250 to 250"},
         }) {
        run_options options;
        options.stdin_text = r.in;
        run_result result = run_program(program_path("cueplot"), r.args, options);
        // The status must be 1 and the picture still complete, so a failed read may not cut the
        // SVG short.
        EXPECT_TRUE(result.status == 1 && result.err == r.err && is_whole_svg(result.out)) << r.what << "\n"
                                                                                             << describe(result);
        EXPECT_EQ(title_of(result.out), r.title) << r.what;
    }
}

TEST(Cueplot, EscapesFileNamesInThePicture) {
    scratch_file odd("cueplot_<a&b>\"'\x01.txt", entry);
    run_result r = run_program(program_path("cueplot"), {"--html", odd.path});
    ASSERT_EQ(r.status, 0) << describe(r);
    // Takes off the odd ending to leave the directory and "cueplot_", which are expected to appear
    // unchanged.
    std::string name = odd.path.substr(0, odd.path.size() - std::string("<a&b>\"'\x01.txt").size());
    // The five markup characters become entities, and the control byte, which XML 1.0 does not
    // allow even when escaped, becomes a question mark.
    std::string escaped = name + "&lt;a&amp;b&gt;&quot;&#39;?.txt: 1 entry";
    EXPECT_NE(r.out.find("<title>" + escaped), std::string::npos) << r.out.substr(0, 400);
    // The raw name must be absent from the whole page, not only from its title.
    EXPECT_EQ(r.out.find("<a&b>"), std::string::npos);
}

TEST(Cueplot, ReportsAWriteError) {
    // The empty string stands for no option. It is left out of the arguments below, as passing it
    // would add an empty operand.
    for (const char* format : {"", "--html"}) {
        run_options options;
        options.stdin_text = entry;
        options.stdout_path = "/dev/full";
        std::vector<std::string> args;
        if (*format) args.push_back(format);
        run_result r = run_program(program_path("cueplot"), args, options);
        EXPECT_TRUE(r.status == 1 && r.err == "cueplot: write error: No space left on device\n") << describe(r);
    }
}

}  // namespace
