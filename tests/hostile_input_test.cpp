// The three programs that read a script, given input no script should hold:
// each must end promptly with the output of the entries before the trouble,
// one line on standard error and status 1 (or read it cleanly where it is a
// script after all), in memory that does not grow with the input.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "process_runner.h"

using namespace std::string_literals;

namespace {

using cuekit::testing::describe;
using cuekit::testing::program_path;
using cuekit::testing::run_options;
using cuekit::testing::run_program;
using cuekit::testing::run_result;

struct reading_program {
    const char* name;
    std::vector<std::string> args;  // with these, a script comes out as it went in
};

const std::vector<reading_program> readers = {
    {"reprise", {"0", "1"}},
    {"pullback", {"0"}},
    {"kindsieve", {}},
};

// One canonical entry at time 0, which all three programs pass on unchanged.
const std::string entry = "1 0 7 0 -50 0.001000 0.300000 0.310000 1\n";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// Well below the size of the large inputs, so a program that held its input
// whole would run out of memory and fail its row.
constexpr std::size_t address_space_limit = std::size_t{64} << 20;

struct hostile_case {
    const char* what;
    std::string in;
    std::string out;           // the same for every program
    std::string err_after;     // stderr is "<program>: " followed by this, or empty when this is
    int status;
};

std::string repeated(const std::string& piece, std::size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

std::string white_space(std::size_t size) {
    static const char kinds[] = " \t\n\r\v\f";
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i) text[i] = kinds[i % 6];
    return text;
}

void expect_case(const reading_program& program, const hostile_case& row, bool bounded_memory) {
    run_options options;
    options.stdin_text = row.in;
    // The sanitizers reserve far more address space than the program uses.
    if (bounded_memory && !sanitized) options.address_space_limit = address_space_limit;
    run_result r = run_program(program_path(program.name), program.args, options);
    std::string err = row.err_after.empty() ? "" : std::string(program.name) + ": " + row.err_after;
    EXPECT_TRUE(r.out == row.out && r.status == row.status && r.signal == 0 && !r.timed_out)
        << program.name << ": " << row.what << "\n" << describe(r);
    if (row.err_after.empty() || row.err_after.back() == '\n') {
        EXPECT_EQ(r.err, err) << program.name << ": " << row.what;
    } else {
        // Only the start is fixed: what was found is shown escaped and cut.
        EXPECT_EQ(r.err.compare(0, err.size(), err), 0) << program.name << ": " << row.what << "\n" << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << program.name << ": " << row.what << ": one line\n" << r.err;
    }
}

TEST(HostileInput, OddBytesEndTheScriptWithOneMessage) {
    const std::vector<hostile_case> rows = {
        {"a NUL byte for a field", entry + "1 2 \0 4"s, entry, "line 2: entry 2: field d: expected an integer", 1},
        {"a byte above 127", entry + "1 2 3 \xff", entry, "line 2: entry 2: field x: expected an integer", 1},
        {"text of UTF-8 for a real", entry + "1 2 3 4 5 \xc3\xa9 0 0 1\n", entry,
         "line 2: entry 2: field angle: expected a real", 1},
        {"CR-LF line ends", entry.substr(0, entry.size() - 1) + "\r\n" + entry.substr(0, entry.size() - 1) + "\r\n",
         entry + entry, "", 0},
        {"lone CR line ends", entry.substr(0, entry.size() - 1) + "\r" + entry.substr(0, entry.size() - 1) + "\r",
         entry + entry, "", 0},
        {"a number cut by the end of input", entry + "1 0 7 0 -50 0.5 0.3 0.3", entry,
         "line 2: entry 2 ends after 8 of 9 fields\n", 1},
        {"a sign cut by the end of input", entry + "1 0 7 0 -50 0.5 0.3 0.3 -", entry,
         "line 2: entry 2: field flag: expected an integer", 1},
    };
    for (const reading_program& program : readers)
        for (const hostile_case& row : rows) expect_case(program, row, false);
}

TEST(HostileInput, HugeNumbersAndBlanksReadInBoundedMemory) {
    constexpr std::size_t huge = 100u << 20;
    const std::string ones(huge, '1');
    const std::string tiny = "1 0 7 0 -50 0." + std::string(huge, '0') + "1 0.3 0.31 1\n";
    const std::string vast = "1 0 7 0 -50 " + ones.substr(0, huge / 2) + "." + ones.substr(0, huge / 2) + " 0.3 0.31 1\n";
    const std::vector<hostile_case> rows = {
        {"a 100 MB integer", entry + ones + " 0 7 0 -50 0.5 0.3 0.3 1\n", entry,
         "line 2: entry 2: field kind: integer out of range", 1},
        {"a 100 MB real that underflows", entry + tiny, entry + "1 0 7 0 -50 0.000000 0.300000 0.310000 1\n", "", 0},
        {"a 100 MB real that overflows", entry + vast, entry, "line 2: entry 2: field angle: real out of range", 1},
        {"100 MB of white space between entries", entry + white_space(huge) + entry, entry + entry, "", 0},
        {"100 MB of white space after the last entry", entry + white_space(huge), entry, "", 0},
    };
    for (const reading_program& program : readers)
        for (const hostile_case& row : rows) expect_case(program, row, true);
}

TEST(HostileInput, ALongLineOfEntries) {
    std::string flat = entry;
    flat.back() = ' ';
    std::size_t count = (10u << 20) / flat.size();
    const hostile_case row = {"10 MB of entries on one line", repeated(flat, count), repeated(entry, count), "", 0};
    for (const reading_program& program : readers) expect_case(program, row, false);
}

TEST(HostileInput, ADirectoryAsInputIsAReadError) {
    for (const reading_program& program : readers) {
        run_options options;
        options.stdin_path = "/";
        run_result r = run_program(program_path(program.name), program.args, options);
        EXPECT_EQ(r.status, 1) << program.name << "\n" << describe(r);
        EXPECT_EQ(r.out, "") << program.name;
        EXPECT_EQ(r.err, std::string(program.name) + ": read error: Is a directory\n") << program.name;
    }
}

TEST(HugeRuns, RepriseWithTheLargestCountEndsWhenItsReaderDoes) {
    run_options options;
    options.stdin_text = repeated(entry, 1000);
    options.stdout_limit = 1 << 20;
    options.timeout_seconds = 30;
    run_result r = run_program(program_path("reprise"), {"0", "2147483647"}, options);
    EXPECT_EQ(r.signal, SIGPIPE) << describe(r);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(r.timed_out);
}

TEST(HugeRuns, TenMillionEntriesThroughReprise) {
    // A file each way: ten million entries would not sit well in the test's memory twice over.
    char in_path[] = "/tmp/cuekit-reprise-in-XXXXXX";
    char out_path[] = "/tmp/cuekit-reprise-out-XXXXXX";
    int in_fd = mkstemp(in_path);
    int out_fd = mkstemp(out_path);
    ASSERT_TRUE(in_fd >= 0 && out_fd >= 0);
    // Entry k has time k, so the one copy is the script itself.
    constexpr int count = 10'000'000;
    std::string block;
    char line[96];
    for (int k = 0; k < count; ++k) {
        block.append(line, static_cast<std::size_t>(std::snprintf(line, sizeof line, "%d %d 7 0 -50 0.001000 0.300000 0.310000 1\n", k % 2, k)));
        if (block.size() > (1u << 20) || k == count - 1) {
            ASSERT_EQ(write(in_fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
            block.clear();
        }
    }
    off_t size = lseek(in_fd, 0, SEEK_END);
    close(in_fd);
    close(out_fd);

    run_options options;
    options.stdin_path = in_path;
    options.stdout_path = out_path;
    options.timeout_seconds = 300;
    run_result r = run_program(program_path("reprise"), {"0", "1"}, options);
    EXPECT_EQ(r.status, 0) << describe(r);

    FILE* in = std::fopen(in_path, "rb");
    FILE* out = std::fopen(out_path, "rb");
    ASSERT_TRUE(in && out);
    std::vector<char> a(1 << 20), b(1 << 20);
    long long same = 0;
    bool equal = true;
    for (;;) {
        std::size_t got_a = std::fread(a.data(), 1, a.size(), in);
        std::size_t got_b = std::fread(b.data(), 1, b.size(), out);
        if (got_a != got_b || !std::equal(a.begin(), a.begin() + static_cast<long>(got_a), b.begin())) {
            equal = false;
            break;
        }
        same += static_cast<long long>(got_a);
        if (got_a == 0) break;
    }
    std::fclose(in);
    std::fclose(out);
    unlink(in_path);
    unlink(out_path);
    EXPECT_TRUE(equal) << "the copy differs from the script after " << same << " of " << size << " bytes";
}

}  // namespace
