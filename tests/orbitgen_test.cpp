// orbitgen as a process: its arguments, its lines, its failures, and its
// output against the plain C-library version byte for byte; and the lines
// themselves, against the plain expressions, for step numbers no process
// test could reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orbit_line.h"
#include "process_runner.h"

namespace {

using namespace cuekit::testing;

using arguments = std::vector<std::string>;

const std::string usage_line = "usage: orbitgen <start> <t> <d> <len>\n";
constexpr double pi = 3.141592653589793;

// Every run here writes far less than this; a run that goes on past it is cut
// off (and fails its test) rather than filling the memory of the test.
constexpr std::size_t most_output = std::size_t{64} << 20;

run_result orbitgen(const arguments& args, run_options options = {}) {
    if (options.stdout_limit == 0) options.stdout_limit = most_output;
    return run_program(program_path("orbitgen"), args, options);
}

run_result baseline(const arguments& args) { return run_program(baseline_path("orbitgen"), args); }

std::string joined(const arguments& args) {
    std::string text;
    for (const std::string& a : args) text += (text.empty() ? "'" : " '") + a + "'";
    return text;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

struct orbit_line {
    int kind, time, d, x, y;
    double angle, zx, zy;
    int flag;
};

// The checks of a long output stop at its first faulty line, which is the one
// worth reading; a million more messages would only bury it.
class first_fault_only {
public:
    first_fault_only() : parts_(count()) {}
    bool seen() const { return count() > parts_; }

private:
    static int count() { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); }
    int parts_;
};

// Every line must be a whole entry line and nothing else.
std::vector<orbit_line> parse_lines(const std::string& out) {
    std::vector<orbit_line> lines;
    EXPECT_TRUE(out.empty() || out.back() == '\n') << "output does not end with a line feed";
    first_fault_only fault;
    for (const std::string& text : split_lines(out)) {
        orbit_line l{};
        int used = -1;
        int fields = std::sscanf(text.c_str(), "%d %d %d %d %d %lf %lf %lf %d%n", &l.kind, &l.time, &l.d, &l.x, &l.y,
                                 &l.angle, &l.zx, &l.zy, &l.flag, &used);
        EXPECT_EQ(fields, 9) << "not an entry line: " << text;
        EXPECT_EQ(used, static_cast<int>(text.size())) << "text after the entry: " << text;
        if (fault.seen()) break;
        lines.push_back(l);
    }
    return lines;
}

int32_t wrapped_sum(int64_t a, int64_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// A line placed on its step and arm: the step from its time, the arm from its
// angle, which lies within 0.02 of -(2n pi/25 - arm * 2pi/3).
struct placed_line {
    int64_t step;
    int arm;
    int x, y;
    int time;
};

// Checks what every run must show, whatever the draws: steps in order with arms
// 0, 1, 2 as elapsed passes 100 and 200, the time of each step, d, flag 1, kind
// 0 or 1, zx and zy between 0.26 and 0.34, and angle within 0.02 of -theta.
std::vector<placed_line> place_lines(const std::vector<orbit_line>& lines, int32_t start, int32_t t, int32_t d) {
    first_fault_only fault;
    std::vector<placed_line> placed;
    int64_t step = 0;
    int next_arm = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const orbit_line& l = lines[i];
        SCOPED_TRACE("line " + std::to_string(i + 1));
        uint32_t elapsed = static_cast<uint32_t>(l.time) - static_cast<uint32_t>(start);
        int64_t line_step = static_cast<int64_t>(elapsed) / t;
        EXPECT_EQ(static_cast<int64_t>(elapsed) % t, 0) << "time " << l.time;
        double turn = 2.0 * static_cast<double>(line_step) * pi / 25;
        int arm = static_cast<int>(std::lround((l.angle + turn) / (2 * pi / 3)));
        EXPECT_NEAR(l.angle, arm * (2 * pi / 3) - turn, 0.02 + 1e-6);
        if (line_step != step) {
            EXPECT_EQ(line_step, step + 1) << "a step is missing";
            step = line_step;
            next_arm = 0;
        }
        EXPECT_EQ(arm, next_arm);
        int arms_of_step = elapsed > 200 ? 3 : elapsed > 100 ? 2 : 1;
        EXPECT_LT(arm, arms_of_step) << "elapsed " << elapsed;
        ++next_arm;
        if (i + 1 == lines.size() || lines[i + 1].time != l.time) {
            EXPECT_EQ(next_arm, arms_of_step) << "an arm is missing";
        }
        EXPECT_EQ(l.d, d);
        EXPECT_EQ(l.flag, 1);
        EXPECT_TRUE(l.kind == 0 || l.kind == 1) << l.kind;
        EXPECT_GE(l.zx, 0.26);
        EXPECT_LE(l.zx, 0.34);
        EXPECT_GE(l.zy, 0.26);
        EXPECT_LE(l.zy, 0.34);
        if (fault.seen()) break;
        placed.push_back({line_step, arm, l.x, l.y, l.time});
    }
    return placed;
}

// A run that must succeed quietly; returns its placed lines.
std::vector<placed_line> run_orbit(int32_t start, int32_t t, int32_t d, int32_t len) {
    arguments args = {std::to_string(start), std::to_string(t), std::to_string(d), std::to_string(len)};
    SCOPED_TRACE("orbitgen " + joined(args));
    run_result r = orbitgen(args);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "");
    return place_lines(parse_lines(r.out), start, t, d);
}

// Where two outputs first differ, in full.
std::string first_difference(const std::string& ours, const std::string& theirs) {
    std::vector<std::string> a = split_lines(ours), b = split_lines(theirs);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        std::string x = i < a.size() ? a[i] : "(no line)", y = i < b.size() ? b[i] : "(no line)";
        if (x != y) return "line " + std::to_string(i + 1) + ":\n  ours:     " + x + "\n  baseline: " + y;
    }
    return ours == theirs ? "none" : "in the final line feed";
}

void expect_same_as_baseline(const arguments& args) {
    run_result ours = orbitgen(args), theirs = baseline(args);
    ASSERT_EQ(theirs.status, 0) << describe(theirs);
    EXPECT_EQ(ours.status, 0) << joined(args) << "\n" << describe(ours);
    EXPECT_EQ(ours.err, "") << joined(args);
    EXPECT_TRUE(ours.out == theirs.out) << "orbitgen " << joined(args) << ": " << ours.out.size() << " bytes against "
                                        << theirs.out.size() << ", first difference "
                                        << first_difference(ours.out, theirs.out);
}

// The steps and arms of a run follow from the arguments alone.
std::size_t expected_line_count(int64_t t, int64_t len) {
    if (len <= 0) return 0;
    int64_t steps = (len + t - 1) / t;
    return static_cast<std::size_t>(steps + std::max<int64_t>(0, steps - 100 / t - 1) +
                                    std::max<int64_t>(0, steps - 200 / t - 1));
}

// ---------------------------------------------------------------------------
// Positions and arms

TEST(OrbitgenPositions, ArmZeroTurnsOnceEvery25StepsFromTheBottom) {
    const int expected[26][2] = {{0, -50},  {12, -48},  {24, -43},  {34, -36},  {42, -26},  {47, -15},  {49, -3},
                                 {49, 9},   {45, 21},   {38, 31},   {29, 40},   {18, 46},   {6, 49},    {-6, 49},
                                 {-18, 46}, {-29, 40},  {-38, 31},  {-45, 21},  {-49, 9},   {-49, -3},  {-47, -15},
                                 {-42, -26}, {-34, -36}, {-24, -43}, {-12, -48}, {0, -50}};
    // Step 25 is back at (0, -50): 50 cos(phi) is a tiny negative number there, truncated to 0.
    std::vector<placed_line> lines = run_orbit(0, 1, 0, 26);
    ASSERT_EQ(lines.size(), 26u);
    for (int n = 0; n < 26; ++n) {
        EXPECT_EQ(lines[n].arm, 0);
        EXPECT_EQ(lines[n].x, expected[n][0]) << "step " << n;
        EXPECT_EQ(lines[n].y, expected[n][1]) << "step " << n;
    }
}

TEST(OrbitgenPositions, ArmsJoinOnlyWhenElapsedPassesTheirThresholds) {
    struct row {
        int64_t step;
        int time, arm, x, y;
    };
    // Elapsed 100 (step 2) has no arm-1 line and elapsed 200 (step 4) no arm-2
    // line: the thresholds compare elapsed, not time.
    const std::vector<row> expected = {{0, 500, 0, 0, -50},  {1, 550, 0, 12, -48},  {2, 600, 0, 24, -43},
                                       {3, 650, 0, 34, -36}, {3, 650, 1, -48, -11}, {4, 700, 0, 42, -26},
                                       {4, 700, 1, -44, -23}, {5, 750, 0, 47, -15}, {5, 750, 1, -37, -33},
                                       {5, 750, 2, -10, 48}};
    std::vector<placed_line> lines = run_orbit(500, 50, 7, 300);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        EXPECT_EQ(lines[i].step, expected[i].step);
        EXPECT_EQ(lines[i].time, expected[i].time);
        EXPECT_EQ(lines[i].arm, expected[i].arm);
        EXPECT_EQ(lines[i].x, expected[i].x);
        EXPECT_EQ(lines[i].y, expected[i].y);
    }
}

TEST(OrbitgenPositions, ArmOneOfStep25TruncatesJustBelow25) {
    std::vector<placed_line> lines = run_orbit(0, 5, 0, 130);
    ASSERT_EQ(lines.size(), 31u);
    std::vector<int64_t> arm_one_steps;
    for (const placed_line& l : lines) {
        EXPECT_NE(l.arm, 2);
        if (l.arm == 1) arm_one_steps.push_back(l.step);
    }
    EXPECT_EQ(arm_one_steps, (std::vector<int64_t>{21, 22, 23, 24, 25}));
    EXPECT_EQ(lines.back().time, 125);
    EXPECT_EQ(lines.back().arm, 1);
    EXPECT_EQ(lines.back().x, -43);
    EXPECT_EQ(lines.back().y, 24);
}

TEST(OrbitgenPositions, OneStepIsOneLineAtTheStart) {
    run_result r = orbitgen({"123", "10", "4", "1"});
    EXPECT_EQ(r.status, 0) << describe(r);
    std::vector<orbit_line> lines = parse_lines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_EQ(lines[0].time, 123);
    EXPECT_EQ(lines[0].d, 4);
    EXPECT_EQ(lines[0].x, 0);
    EXPECT_EQ(lines[0].y, -50);
    EXPECT_LE(std::fabs(lines[0].angle), 0.02);
    EXPECT_EQ(lines[0].flag, 1);
}

// ---------------------------------------------------------------------------
// How many lines a run writes

TEST(OrbitgenLineCount, FollowsTheStepsAndThresholds) {
    struct row {
        arguments args;
        std::size_t lines;
    };
    const std::vector<row> rows = {
        {{"500", "40", "7", "400"}, 21},  // 10 + 7 + 4
        {{"0", "10", "0", "300"}, 58},    // 30 + 19 + 9
        {{"0", "30", "0", "100"}, 4},
        {{"0", "100", "0", "301"}, 7},    // elapsed 0, 100, 200, 300: 1 + 1 + 2 + 3
        {{"0", "1", "0", "0"}, 0},
        {{"0", "1", "0", "-7"}, 0},
        {{"0", "0", "0", "0"}, 0},        // no step runs, so <t> does not matter
        {{"0", "-5", "0", "-2147483648"}, 0},
        {{"9", "1", "0", "1"}, 1},
        {{"9", "2147483647", "0", "1"}, 1},
    };
    for (const row& r : rows) {
        run_result result = orbitgen(r.args);
        EXPECT_EQ(result.status, 0) << joined(r.args) << "\n" << describe(result);
        EXPECT_EQ(result.err, "") << joined(r.args);
        EXPECT_EQ(parse_lines(result.out).size(), r.lines) << joined(r.args);
    }
}

// elapsed never wraps: the run ends at the step after which elapsed + <t> would
// leave the 32-bit range, which is the step where it would otherwise reach <len>.
TEST(OrbitgenLineCount, EndsWhereElapsedWouldLeaveTheRange) {
    struct row {
        int32_t start, t, len;
        std::vector<int> times;
    };
    const int e9 = 1000000000, e9_twice = 2000000000;
    const std::vector<row> rows = {
        {0, e9, 2147483647, {0, e9, e9, e9, e9_twice, e9_twice, e9_twice}},
        {-5, e9_twice, 2147483647, {-5, 1999999995, 1999999995, 1999999995}},
        {7, 1073741824, 2147483647, {7, 1073741831, 1073741831, 1073741831}},
        // Reaching 2147483647 exactly stays in range and ends the run as usual.
        {2147483647, 2147483647, 2147483647, {2147483647}},
        {100, 1073741823, 2147483647, {100, 1073741923, 1073741923, 1073741923, wrapped_sum(100, 2147483646),
                                       wrapped_sum(100, 2147483646), wrapped_sum(100, 2147483646)}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("orbitgen " + std::to_string(r.start) + " " + std::to_string(r.t) + " 0 " + std::to_string(r.len));
        std::vector<placed_line> lines = run_orbit(r.start, r.t, 0, r.len);
        std::vector<int> times;
        for (const placed_line& l : lines) times.push_back(l.time);
        EXPECT_EQ(times, r.times);
    }
    // Up to that end the lines are the ones a run that stops in range writes.
    run_result ours = orbitgen({"0", "1000000000", "0", "2147483647"});
    run_result theirs = baseline({"0", "1000000000", "0", "2000000000"});
    ASSERT_EQ(split_lines(theirs.out).size(), 4u);
    EXPECT_EQ(ours.out.substr(0, theirs.out.size()), theirs.out);
}

// time = <start> + elapsed wraps in 32 bits; nothing else depends on <start>.
TEST(OrbitgenLineCount, TimeWrapsAroundTheTopOfTheRange) {
    struct row {
        int32_t start;
        arguments rest;  // <t> <d> <len>
    };
    const std::vector<row> rows = {
        {2147483600, {"50", "7", "300"}},
        {2147483647, {"1", "0", "3"}},
        {2147483647, {"1", "-1", "250"}},
        {-2147483648, {"1", "0", "3"}},
    };
    for (const row& r : rows) {
        arguments args = {std::to_string(r.start), r.rest[0], r.rest[1], r.rest[2]};
        arguments from_zero = {"0", r.rest[0], r.rest[1], r.rest[2]};
        SCOPED_TRACE("orbitgen " + joined(args));
        run_result ours = orbitgen(args), theirs = baseline(from_zero);
        EXPECT_EQ(ours.status, 0) << describe(ours);
        std::vector<orbit_line> got = parse_lines(ours.out), want = parse_lines(theirs.out);
        std::vector<std::string> got_text = split_lines(ours.out), want_text = split_lines(theirs.out);
        ASSERT_EQ(got.size(), want.size());
        ASSERT_FALSE(want.empty());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].time, wrapped_sum(r.start, want[i].time)) << "line " << i + 1;
            // Past the time the lines are the same text.
            std::size_t a = got_text[i].find(' ', 2), b = want_text[i].find(' ', 2);
            EXPECT_EQ(got_text[i].substr(a), want_text[i].substr(b)) << "line " << i + 1;
        }
    }
}

// ---------------------------------------------------------------------------
// Arguments

TEST(OrbitgenArguments, TextIsConvertedAsAtoiDoes) {
    struct row {
        arguments text;
        arguments numbers;
        std::vector<int> warned;  // the arguments, counted from 0, said not to be numbers
    };
    const std::vector<row> rows = {
        {{"12abc", "10", "abc", "250"}, {"12", "10", "0", "250"}, {0, 2}},
        {{" 7", "+5", "-5", "\t\n300"}, {"7", "5", "-5", "300"}, {}},
        {{"-5", "5x", "0x1F", "40.9"}, {"-5", "5", "0", "40"}, {1, 2, 3}},
        {{"1e3", "  +0002", "-0", "30"}, {"1", "2", "0", "30"}, {0}},
        {{"0", "7", "0", "abc"}, {"0", "7", "0", "0"}, {3}},
        {{"0", "1", "0", "--help"}, {"0", "1", "0", "0"}, {3}},
    };
    const char* names[] = {"<start>", "<t>", "<d>", "<len>"};
    for (const row& r : rows) {
        run_result text = orbitgen(r.text), numbers = orbitgen(r.numbers), plain = baseline(r.text);
        EXPECT_EQ(text.status, 0) << joined(r.text) << "\n" << describe(text);
        std::string warnings;
        for (int i : r.warned) {
            warnings += std::string("orbitgen: ") + names[i] + " '" + r.text[static_cast<std::size_t>(i)] +
                        "' is not a number; read as " + r.numbers[static_cast<std::size_t>(i)] + "\n";
        }
        EXPECT_EQ(text.err, warnings) << joined(r.text);
        EXPECT_TRUE(text.out == numbers.out) << joined(r.text) << " against " << joined(r.numbers);
        EXPECT_TRUE(text.out == plain.out) << joined(r.text) << ": " << first_difference(text.out, plain.out);
    }
}

TEST(OrbitgenArguments, ArgumentsAfterTheFourthAreIgnored) {
    run_result four = orbitgen({"500", "50", "7", "300"});
    run_result more = orbitgen({"500", "50", "7", "300", "extra", "-1", "99999999999"});
    EXPECT_EQ(more.status, 0) << describe(more);
    EXPECT_EQ(more.err,
              "orbitgen: ignoring extra argument 'extra'\n"
              "orbitgen: ignoring extra argument '-1'\n"
              "orbitgen: ignoring extra argument '99999999999'\n");
    EXPECT_FALSE(four.out.empty());
    EXPECT_TRUE(more.out == four.out);
}

TEST(OrbitgenArguments, HelpDescribesEveryArgumentOnStdout) {
    run_result r = orbitgen({"--help"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines = split_lines(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0] + "\n", usage_line);
    // One line for each argument, the name first, then what it means.
    for (const std::string name : {"<start>", "<t>", "<d>", "<len>"}) {
        auto described = [&](const std::string& line) {
            std::size_t at = line.find_first_not_of(' ');
            return at != 0 && at != std::string::npos && line.compare(at, name.size() + 1, name + " ") == 0 &&
                   line.size() > at + name.size() + 4;
        };
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), described), 1) << name << "\n" << r.out;
    }
    // The example is a run that works.
    auto example = std::find_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.rfind("example: orbitgen ", 0) == 0; });
    ASSERT_NE(example, lines.end()) << r.out;
    char a[32], b[32], c[32], d[32];
    ASSERT_EQ(std::sscanf(example->c_str(), "example: orbitgen %31s %31s %31s %31s", a, b, c, d), 4) << *example;
    run_result run = orbitgen({a, b, c, d});
    EXPECT_EQ(run.status, 0) << describe(run);
    EXPECT_FALSE(run.out.empty());
}

// ---------------------------------------------------------------------------
// Output errors

// ---------------------------------------------------------------------------
// The same bytes as the plain C-library version

TEST(OrbitgenDifferential, CraftedArgumentsGiveTheBaselinesBytes) {
    const std::vector<arguments> rows = {
        {"500", "50", "7", "300"},
        {"0", "5", "0", "130"},
        {"0", "1", "0", "400"},  // every elapsed value around both thresholds
        {"-100", "100", "-1", "301"},
        {"0", "101", "0", "1000"},
        {"0", "200", "0", "1000"},
        {"0", "201", "0", "1000"},
        {"-2147483648", "3", "-2147483648", "900"},
        {"2147482647", "1", "2147483647", "1000"},
        {"0", "2147483647", "0", "2147483647"},
        {"0", "1000000000", "0", "2000000000"},
        // A hundred thousand steps: theta far from one turn, angle with many digits.
        {"0", "7", "3", "700000"},
        // Times rising through zero and carrying through every digit, and by
        // steps of several digits.
        {"-25", "1", "0", "1200"},
        {"-1", "1", "0", "3"},
        {"-3", "999", "0", "150000"},
        {"99999990", "1", "0", "30"},
        {"-5", "123456789", "0", "1900000000"},
    };
    for (const arguments& args : rows) expect_same_as_baseline(args);
}

TEST(OrbitgenDifferential, RandomArgumentsGiveTheBaselinesBytesAndLineCount) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int32_t> any_int(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int32_t> step(1, 400);
    std::uniform_int_distribution<int32_t> length(-100, 5000);
    for (int i = 0; i < 40; ++i) {
        int32_t t = step(random), len = length(random), d = any_int(random);
        // Starts that keep every time in range, where the baseline is defined.
        int32_t start = std::uniform_int_distribution<int32_t>(INT32_MIN, INT32_MAX - 5400)(random);
        arguments args = {std::to_string(start), std::to_string(t), std::to_string(d), std::to_string(len)};
        expect_same_as_baseline(args);
        run_result ours = orbitgen(args);
        EXPECT_EQ(split_lines(ours.out).size(), expected_line_count(t, len)) << joined(args);
    }
}

// ---------------------------------------------------------------------------
// One line, against the plain expressions

double plain_jitter(int draw) { return std::cos(draw / 2147483647.0 * 3.141592653589793); }
const double plain_arm_offsets[3] = {0.0, 2.0943951023931953, 4.1887902047863905};

// The four draws of a line, in the order they are made.
struct line_draws {
    int zy, zx, angle, kind;
};

double plain_theta(int64_t n, int arm) { return 2.0 * static_cast<double>(n) * pi / 25 - plain_arm_offsets[arm]; }

// The line as the plain C program prints it, for step n, arm, its draws and a time and d.
std::string plain_line(int64_t n, int arm, const line_draws& draws, int time, int d) {
    double theta = plain_theta(n, arm);
    double phi = theta - 1.5707963267948966;
    int x = static_cast<int>(50 * std::cos(phi));
    int y = static_cast<int>(50 * std::sin(phi));
    double zy = 0.3 + 0.04 * plain_jitter(draws.zy);
    double zx = 0.3 + 0.04 * plain_jitter(draws.zx);
    double angle = 0.02 * plain_jitter(draws.angle) - theta;
    char text[200];
    std::snprintf(text, sizeof text, "%d %d %d %d %d %f %f %f 1\n", draws.kind % 2, time, d, x, y, angle, zx, zy);
    return text;
}

// The same line as orbitgen forms it, one line at a time.
std::string our_line(int64_t n, int arm, const line_draws& draws, int time, int d) {
    static const cuekit::orbitgen::orbit_fields fields;
    double theta = cuekit::orbitgen::arm_angle(n, arm), offset = -theta, near_x, near_y;
    cuekit::orbitgen::near_positions(&theta, &near_x, &near_y, 1);
    cuekit::line_block block{};
    block.zy[0] = draws.zy;
    block.zx[0] = draws.zx;
    block.angle[0] = draws.angle;
    block.kind[0] = draws.kind;
    fields.zy.near_texts(block.zy, block.zy_text, 1);
    fields.zx.near_texts(block.zx, block.zx_text, 1);
    fields.angle.near_texts(block.angle, &offset, block.angle_text, 1);
    char step[40];
    int step_length = std::snprintf(step, sizeof step, "%d %d ", time, d);
    char text[cuekit::orbitgen::max_orbit_line];
    char* end = cuekit::orbitgen::write_orbit_line(text, fields, theta, cuekit::orbitgen::position_of(theta, near_x, near_y),
                                                   block, 0, step, static_cast<std::size_t>(step_length));
    return std::string(text, end);
}

// Step numbers from 0 to 2^31 - 1: the ends, whole turns (where x is near 0
// and y near -50 or 25), and a spread at every size.
std::vector<int64_t> steps_to_try(std::mt19937_64& random, int spread) {
    std::vector<int64_t> steps = {0, 1, 2, 24, 25, 26, 1 << 20, (1 << 30) - 1, 1 << 30, INT32_MAX - 1, INT32_MAX};
    for (int64_t turn : {1LL, 4LL, 1000LL, 1LL << 24, 85899345LL, 85899344LL, 42949672LL})
        for (int64_t near : {-1LL, 0LL, 1LL}) steps.push_back(25 * turn + near);
    std::uniform_real_distribution<double> size(0.0, 31.0);
    for (int i = 0; i < spread; ++i) steps.push_back(static_cast<int64_t>(std::exp2(size(random))));
    for (int i = 0; i < spread; ++i) steps.push_back(static_cast<int64_t>(random() % (int64_t{1} << 31)));
    for (int i = 0; i < spread; ++i) steps.push_back(25 * static_cast<int64_t>(random() % 85899346));
    return steps;
}

// The line writes zx and zy the shorter way, which holds only for fields of one
// positive digit.
TEST(OrbitLine, ZxAndZyHaveOnePositiveDigit) {
    const cuekit::orbitgen::orbit_fields fields;
    EXPECT_TRUE(fields.zx.one_positive_digit());
    EXPECT_TRUE(fields.zy.one_positive_digit());
}

TEST(OrbitLine, SameTextAsThePlainExpressionsForStepsUpTo2To31) {
    std::mt19937_64 random(20240612);
    const int crafted_draws[] = {0, 1, 1073741823, 1073741824, 2147483646, 2147483647};
    first_fault_only fault;
    for (int64_t n : steps_to_try(random, 20000)) {
        for (int arm = 0; arm < 3; ++arm) {
            line_draws draws;
            if (random() % 8 == 0) {
                draws = {crafted_draws[random() % 6], crafted_draws[random() % 6], crafted_draws[random() % 6],
                         static_cast<int>(random() & 0x7fffffff)};
            } else {
                draws = {static_cast<int>(random() & 0x7fffffff), static_cast<int>(random() & 0x7fffffff),
                         static_cast<int>(random() & 0x7fffffff), static_cast<int>(random() & 0x7fffffff)};
            }
            auto time = static_cast<int>(static_cast<uint32_t>(random()));
            auto d = static_cast<int>(static_cast<uint32_t>(random()));
            EXPECT_EQ(our_line(n, arm, draws, time, d), plain_line(n, arm, draws, time, d))
                << "step " << n << " arm " << arm << " draws " << draws.zy << " " << draws.zx << " " << draws.angle
                << " " << draws.kind;
            if (fault.seen()) return;
        }
    }
}

// The near positions keep to their bound, and the position taken from them
// is the one libm gives, over the steps above (every 13th step of all
// 2^31 in the sweep, CUEKIT_ORBIT_SWEEP set).
TEST(OrbitLine, PositionsAreLibmsForStepsUpTo2To31) {
    std::mt19937_64 random(20240613);
    const bool sweep = std::getenv("CUEKIT_ORBIT_SWEEP") != nullptr;
    const std::vector<int64_t> steps = sweep ? std::vector<int64_t>{} : steps_to_try(random, 100000);
    const int64_t count = sweep ? INT32_MAX / 13 + 1 : static_cast<int64_t>(steps.size());
    auto step = [&](int64_t i) { return sweep ? 13 * i : steps[static_cast<std::size_t>(i)]; };
    const int threads = 4;
    std::vector<std::string> faults(threads);
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w) {
        workers.emplace_back([&, w] {
            for (int64_t i = w; i < count && faults[w].empty(); i += threads) {
                int64_t n = step(i);
                for (int arm = 0; arm < 3; ++arm) {
                    double theta = cuekit::orbitgen::arm_angle(n, arm), near_x, near_y;
                    cuekit::orbitgen::near_positions(&theta, &near_x, &near_y, 1);
                    double phi = theta - 1.5707963267948966;
                    double x = 50 * std::cos(phi), y = 50 * std::sin(phi);
                    cuekit::orbitgen::orbit_position ours = cuekit::orbitgen::position_of(theta, near_x, near_y);
                    cuekit::orbitgen::orbit_position exact = cuekit::orbitgen::exact_position_of(theta);
                    if (!(std::fabs(near_x - x) <= cuekit::orbitgen::near_position_error &&
                          std::fabs(near_y - y) <= cuekit::orbitgen::near_position_error) ||
                        ours.x != exact.x || ours.y != exact.y || exact.x != static_cast<int>(x) ||
                        exact.y != static_cast<int>(y)) {
                        char text[300];
                        std::snprintf(text, sizeof text, "step %lld arm %d: near (%a, %a), libm (%a, %a), ours (%d, %d)",
                                      static_cast<long long>(n), arm, near_x, near_y, x, y, ours.x, ours.y);
                        faults[w] = text;
                    }
                }
            }
        });
    }
    for (std::thread& t : workers) t.join();
    for (const std::string& f : faults) EXPECT_EQ(f, "");
}

// Blocks of near positions are the same doubles in every width the processor
// runs as in the baseline's, over block sizes that end inside a vector;
// beyond the range all are NaN.
TEST(OrbitLine, NearPositionsAreTheSameInEveryWidth) {
    std::mt19937_64 random(20240614);
    std::vector<double> thetas;
    for (int64_t n : steps_to_try(random, 3000))
        for (int arm = 0; arm < 3; ++arm) thetas.push_back(cuekit::orbitgen::arm_angle(n, arm));
    for (double far : {0x1p31, -0x1p31, 1e300, double{INFINITY}, double{NAN}}) thetas.push_back(far);
    const std::size_t count = thetas.size();
    std::vector<double> narrow_x(count), narrow_y(count), wide_x(count), wide_y(count);
    // The same bits, or NaN both (whose sign and payload do not matter).
    auto same = [](double a, double b) {
        return std::memcmp(&a, &b, sizeof(double)) == 0 || (std::isnan(a) && std::isnan(b));
    };
    const cuekit::near_width chosen = cuekit::active_near_width();
    for (cuekit::near_width width : {cuekit::near_width::avx2, cuekit::near_width::avx512}) {
        if (!cuekit::use_near_width(width)) continue;
        for (int block : {1, 3, 7, 64, 1000}) {
            for (std::size_t from = 0; from < count; from += static_cast<std::size_t>(block)) {
                int n = static_cast<int>(std::min(count - from, static_cast<std::size_t>(block)));
                cuekit::use_near_width(cuekit::near_width::baseline);
                cuekit::orbitgen::near_positions(&thetas[from], &narrow_x[from], &narrow_y[from], n);
                cuekit::use_near_width(width);
                cuekit::orbitgen::near_positions(&thetas[from], &wide_x[from], &wide_y[from], n);
            }
            for (std::size_t i = 0; i < count; ++i) {
                ASSERT_TRUE(same(narrow_x[i], wide_x[i]))
                    << "theta " << thetas[i] << " width " << static_cast<int>(width) << " block " << block;
                ASSERT_TRUE(same(narrow_y[i], wide_y[i]))
                    << "theta " << thetas[i] << " width " << static_cast<int>(width) << " block " << block;
            }
        }
    }
    cuekit::use_near_width(chosen);
    for (std::size_t i = count - 5; i < count; ++i) EXPECT_TRUE(std::isnan(narrow_x[i]) && std::isnan(narrow_y[i]));
}

// The positions settled in the vectorized loop are those position_of takes
// from the near values, in every width the processor runs, over block sizes
// that end inside a vector: on steps of every size, next to the integers, and
// beyond the range (where libm decides).
TEST(OrbitLine, SettledPositionsAreThoseOfTheNearValues) {
    std::mt19937_64 random(20240615);
    std::vector<double> thetas;
    for (int64_t n : steps_to_try(random, 3000))
        for (int arm = 0; arm < 3; ++arm) thetas.push_back(cuekit::orbitgen::arm_angle(n, arm));
    for (int k = -50; k <= 50; ++k) {
        for (double turns : {0.0, 1000.0, 4194304.0}) {
            double at = turns * 2 * pi + std::acos(k / 50.0) + 1.5707963267948966;
            for (int u = 0; u < 3; ++u, at = std::nextafter(at, INFINITY)) thetas.push_back(at);
            at = turns * 2 * pi + std::asin(k / 50.0) + 1.5707963267948966;
            for (int u = 0; u < 3; ++u, at = std::nextafter(at, -INFINITY)) thetas.push_back(at);
        }
    }
    for (double far : {0x1p31, -0x1p31, 1e300, double{INFINITY}, double{NAN}}) thetas.push_back(far);
    const std::size_t count = thetas.size();
    std::vector<int32_t> x(count), y(count);
    std::size_t unsettled = 0;
    const cuekit::near_width chosen = cuekit::active_near_width();
    for (cuekit::near_width width : {cuekit::near_width::baseline, cuekit::near_width::avx2, cuekit::near_width::avx512}) {
        if (!cuekit::use_near_width(width)) continue;
        const int wide = static_cast<int>(width);
        for (int block : {1, 3, 7, 64, 1000}) {
            for (std::size_t from = 0; from < count; from += static_cast<std::size_t>(block)) {
                int n = static_cast<int>(std::min(count - from, static_cast<std::size_t>(block)));
                cuekit::orbitgen::settled_positions(&thetas[from], &x[from], &y[from], n);
            }
            for (std::size_t i = 0; i < count; ++i) {
                double near_x, near_y;
                cuekit::orbitgen::near_positions(&thetas[i], &near_x, &near_y, 1);
                cuekit::orbitgen::orbit_position expected = cuekit::orbitgen::position_of(thetas[i], near_x, near_y);
                cuekit::orbitgen::orbit_position ours = cuekit::orbitgen::position_of_settled(thetas[i], x[i], y[i]);
                ASSERT_TRUE(ours.x == expected.x && ours.y == expected.y)
                    << "theta " << thetas[i] << " width " << wide << " block " << block;
                bool settles = cuekit::orbitgen::detail::settles_truncation(near_x) &&
                               cuekit::orbitgen::detail::settles_truncation(near_y);
                ASSERT_EQ(x[i] != cuekit::orbitgen::unsettled_x, settles) << "theta " << thetas[i];
                if (width == cuekit::near_width::baseline && block == 1) unsettled += !settles;
            }
        }
    }
    cuekit::use_near_width(chosen);
    // Both ways are taken: the far angles and some next to the integers.
    EXPECT_GT(unsettled, 0u);
    EXPECT_LT(unsettled, count);
}

// Angles where 50 cos(phi) or 50 sin(phi) lies on or next to an integer, where
// only libm's values decide the truncation: phi = acos(k / 50) and its
// neighbours, for every k, at small and large multiples of a turn.
TEST(OrbitLine, PositionsNextToIntegersAreLibms) {
    first_fault_only fault;
    for (int k = -50; k <= 50; ++k) {
        for (double turns : {0.0, 1.0, -3.0, 1000.0, 65536.0, 4194304.0, 85000000.0}) {
            for (int sine = 0; sine < 2; ++sine) {
                double angle = sine ? std::asin(k / 50.0) : std::acos(k / 50.0);
                for (double sign : {1.0, -1.0}) {
                    double phi = turns * 2 * pi + sign * angle;
                    for (int units = -3; units <= 3; ++units) {
                        double at = phi;
                        for (int u = 0; u < std::abs(units); ++u) at = std::nextafter(at, units * INFINITY);
                        double theta = at + 1.5707963267948966, near_x, near_y;
                        cuekit::orbitgen::near_positions(&theta, &near_x, &near_y, 1);
                        cuekit::orbitgen::orbit_position ours = cuekit::orbitgen::position_of(theta, near_x, near_y);
                        double p = theta - 1.5707963267948966;
                        EXPECT_EQ(ours.x, static_cast<int>(50 * std::cos(p))) << "theta " << theta << " k " << k;
                        EXPECT_EQ(ours.y, static_cast<int>(50 * std::sin(p))) << "theta " << theta << " k " << k;
                        if (fault.seen()) return;
                    }
                }
            }
        }
    }
}

}  // namespace
