/*
 * Checks the cuestats program from the outside: it is run on a text, and its output, error text
 * and exit status are held to expected ones. For generated scripts the expected JSON comes from
 * plain_read, which scans the text into plain_figures, and plain_json, which turns those into text
 * that must match byte for byte. The count of canonical lines travels apart from the rest:
 * without_canonical cuts it out of the program's JSON and leaves the same placeholder that
 * plain_json writes. The remaining tests hold tables of small inputs with their known results,
 * including files named as arguments, input arriving in small pieces, and output that can't be
 * written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

#include "process_runner.h"
#include "process_table.h"
#include "script_samples.h"

namespace {

using namespace cuekit::testing;

std::string f(const char* format, double v) {
    // Room for the longest "%f" text of a double: a sign, 309 digits, the point and six decimals
    // make 317 characters.
    char text[400];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// The summary in JSON worked out apart from the program: the entries as
// sscanf reads them, plain maps and printf's "%d" and "%f".
struct plain_figures {
    // entries goes up together with all, so it equals all.size(); canonical_lines counts the
    // subset whose text is exactly what printf would write.
    std::uint64_t entries = 0, canonical_lines = 0;
    std::vector<cuekit::script_entry> all;
};

// Reads entries from the front until sscanf can't convert nine fields, which happens both at the
// end of the text and at a bad entry. What follows a bad entry is therefore not counted, just as
// the program's summary covers the entries before it.
plain_figures plain_read(const std::string& text) {
    plain_figures p;
    const char* s = text.c_str();
    std::size_t at = 0;
    for (;;) {
        cuekit::script_entry e;
        // Both offsets are relative to s + at, not to the whole text.
        int start = 0, end = 0;
        // The blank before the first %n skips white space, line feeds too, so start is the offset
        // of the entry's first character. The two %n conversions don't add to sscanf's result,
        // hence 9 and not 11.
        if (std::sscanf(s + at, " %n%d %d %d %d %d %lf %lf %lf %d%n", &start, &e.kind, &e.time, &e.d, &e.x, &e.y,
                        &e.angle, &e.zx, &e.zy, &e.flag, &end) != 9) {
            break;
        }
        std::size_t begin = at + static_cast<std::size_t>(start), stop = at + static_cast<std::size_t>(end);
        // A line of its own, as printf writes it, with at most nine digits
        // before each real's point: it begins a line and printf of its values
        // gives back the line.
        std::string line = printed_line(e);
        // The position of the point in the text of the absolute value is its count of whole
        // digits: 999999999.000000 gives 9 and passes, 1000000000.000000 gives 10 and doesn't. The
        // texts of nan and inf have no point, so find returns npos, which is above 9 as well.
        bool small = true;
        for (double v : {e.angle, e.zx, e.zy}) small = small && f("%f", std::fabs(v)).find('.') <= 9;
        // begin == 0 has to be tested first, as s[begin - 1] would otherwise lie before the text.
        // The compared line includes its line feed, so an entry at the very end without one
        // doesn't count: compare then sees a shorter piece.
        if (small && (begin == 0 || s[begin - 1] == '\n') && text.compare(begin, line.size(), line) == 0) ++p.canonical_lines;
        p.all.push_back(e);
        ++p.entries;
        // The next scan starts right after the flag, not on the next line. A second entry on the
        // same line is thus still read, but the character before it is a blank and it can't be
        // canonical.
        at = stop;
    }
    return p;
}

// Writes the keys in the program's order with no white space, because the result is compared as a
// string. CANONICAL stands where the count would be.
std::string plain_json(const plain_figures& p) {
    auto range_i = [&](auto field) {
        // Without this case an empty script would print the starting values INT32_MAX and
        // INT32_MIN as its range.
        if (p.all.empty()) return std::string("{\"lowest\":null,\"highest\":null}");
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (const auto& e : p.all) lo = std::min(lo, field(e)), hi = std::max(hi, field(e));
        return "{\"lowest\":" + std::to_string(lo) + ",\"highest\":" + std::to_string(hi) + "}";
    };
    auto range_r = [&](auto field) {
        // nan must stay out of this vector: comparisons with it are false, which would break the
        // ordering that min_element and max_element rely on. Infinities are counted too instead of
        // widening the range.
        std::vector<double> finite;
        std::uint64_t nan = 0, inf = 0;
        for (const auto& e : p.all) {
            double v = field(e);
            if (std::isnan(v)) ++nan;
            else if (std::isinf(v)) ++inf;
            else finite.push_back(v);
        }
        // -0 orders below +0.
        auto less = [](double a, double b) { return a < b || (a == b && std::signbit(a) && !std::signbit(b)); };
        // These stay null when the field has no finite value, even if there are entries; the nan
        // and inf counts then account for them.
        std::string lo = "null", hi = "null";
        if (!finite.empty()) {
            lo = f("%f", *std::min_element(finite.begin(), finite.end(), less));
            hi = f("%f", *std::max_element(finite.begin(), finite.end(), less));
        }
        return "{\"lowest\":" + lo + ",\"highest\":" + hi + ",\"nan\":" + std::to_string(nan) + ",\"inf\":" +
               std::to_string(inf) + "}";
    };
    // The first 1000 kinds met have rows; the others are counted together.
    std::map<int32_t, std::vector<int32_t>> kinds;
    std::vector<int32_t> other;
    for (const auto& e : p.all) {
        // A kind that already has a row keeps collecting times after the limit is reached; the
        // size only decides about new kinds. With 1000 rows present, a new kind's time goes to
        // other, and so do its later ones.
        if (kinds.count(e.kind) || kinds.size() < 1000) kinds[e.kind].push_back(e.time);
        else other.push_back(e.time);
    }
    // The empty case arises for the other kinds; a kind with a row has at least one time.
    auto times = [](const std::vector<int32_t>& t) {
        if (t.empty()) return std::string("\"lowest_time\":null,\"highest_time\":null");
        return "\"lowest_time\":" + std::to_string(*std::min_element(t.begin(), t.end())) + ",\"highest_time\":" +
               std::to_string(*std::max_element(t.begin(), t.end()));
    };
    std::string json = "{\"entries\":" + std::to_string(p.entries) + ",\"canonical\":CANONICAL,\"time\":";
    if (p.all.empty()) {
        json += "{\"lowest\":null,\"highest\":null,\"span\":null,\"period\":null}";
    } else {
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (const auto& e : p.all) lo = std::min(lo, e.time), hi = std::max(hi, e.time);
        // Widened before the subtraction: from -2147483648 to 2147483647 the span is 4294967295,
        // which overflows 32 bits.
        int64_t span = int64_t{hi} - lo;
        // The period is the span plus 25, modulo 2^32. A span of 1000 gives 1025; a span of
        // 4294967295 gives 4294967320, which wraps to 24.
        json += "{\"lowest\":" + std::to_string(lo) + ",\"highest\":" + std::to_string(hi) + ",\"span\":" +
                std::to_string(span) + ",\"period\":" + std::to_string((span + 25) % (int64_t{1} << 32)) + "}";
    }
    json += ",\"kinds\":[";
    bool first = true;
    // The map is walked by ascending kind, so the rows are in numeric order and not in the order
    // in which the kinds were met.
    for (const auto& [kind, t] : kinds) {
        json += std::string(first ? "" : ",") + "{\"kind\":" + std::to_string(kind) + ",\"entries\":" +
                std::to_string(t.size()) + "," + times(t) + "}";
        first = false;
    }
    json += "],\"other_kinds\":{\"entries\":" + std::to_string(other.size()) + "," + times(other) + "}";
    json += ",\"d\":" + range_i([](const cuekit::script_entry& e) { return e.d; });
    json += ",\"x\":" + range_i([](const cuekit::script_entry& e) { return e.x; });
    json += ",\"y\":" + range_i([](const cuekit::script_entry& e) { return e.y; });
    json += ",\"angle\":" + range_r([](const cuekit::script_entry& e) { return e.angle; });
    json += ",\"zx\":" + range_r([](const cuekit::script_entry& e) { return e.zx; });
    json += ",\"zy\":" + range_r([](const cuekit::script_entry& e) { return e.zy; });
    json += ",\"flag\":" + range_i([](const cuekit::script_entry& e) { return e.flag; }) + "}\n";
    return json;
}

// The program's figures but "canonical", which is checked apart.
std::string without_canonical(std::string json, std::uint64_t& canonical) {
    // The figure runs from just after this key to the next comma, so the text must hold the key
    // followed by a number. In "canonical":5,"time" the 5 is returned through the reference and
    // replaced by the placeholder.
    const std::string key = "\"canonical\":";
    std::size_t at = json.find(key) + key.size();
    std::size_t end = json.find(',', at);
    canonical = std::stoull(json.substr(at, end - at));
    return json.replace(at, end - at, "CANONICAL");
}

// Messy entries with a canonical line after every few: more of them in a row
// than the reader's quick search passes over.
sample_script scattered_script(std::uint64_t seed, std::size_t groups) {
    sample_script canonical = suite_like_script(seed, groups);
    // Only the text is built up here; the entries aren't filled in, and the caller reads the
    // expected ones back from the text.
    sample_script script;
    // Each group gets a seed of its own: with 300 groups, seed 1 uses 1000 to 1299 and seed 2 uses
    // 2000 to 2299, so the runs don't share messy pieces.
    for (std::size_t g = 0; g < groups; ++g) {
        // The canonical line begins a line only when the messy text before it
        // ends in a line feed.
        script.text += messy_script(seed * 1000 + g, 6).text;
        script.text += printed_line(canonical.entries[g]);
    }
    return script;
}

TEST(Cuestats, AgreesWithAPlainCount) {
    for (std::uint64_t seed : {1, 2, 3}) {
        struct sample {
            const char* what;
            sample_script script;
            bool all_canonical;
        } samples[] = {
            {"canonical (many kinds, extreme reals)", canonical_script(seed, 6000), false},
            {"suite-like", suite_like_script(seed, 6000), true},
            {"messy", messy_script(seed, 3000), false},
            {"suite-like, then messy", suite_like_script(seed + 10, 500), false},
            {"messy, canonical lines scattered", scattered_script(seed, 300), false},
        };
        // Completes the row "suite-like, then messy", which the initializer could only start. The
        // index depends on the order of the rows above.
        samples[3].script.text += messy_script(seed + 10, 500).text;
        for (const sample& s : samples) {
            run_options options;
            options.stdin_text = s.script.text;
            run_result r = run_program(program_path("cuestats"), {"--json"}, options);
            std::string what = std::string(s.what) + ", seed " + std::to_string(seed);
            // Stops here on failure, since the lines below need complete JSON to take the count
            // from.
            ASSERT_EQ(r.status, 0) << what << "\n" << describe(r);
            plain_figures plain = plain_read(s.script.text);
            std::uint64_t canonical = 0;
            // This call also sets canonical, so it has to come before the comparison of the
            // counts.
            EXPECT_EQ(without_canonical(r.out, canonical), plain_json(plain)) << what << "\n--- input ---\n" << s.script.text;
            EXPECT_EQ(canonical, plain.canonical_lines) << what;
            // A check that doesn't rest on plain_read's idea of a canonical line: here the count
            // must equal the number of entries.
            if (s.all_canonical) {
                EXPECT_EQ(canonical, plain.entries) << what;
            }
        }
    }
}

// The fields are kind, time, d, x, y, angle, zx, zy and flag. The expected figures in the tests
// below are worked out from these values, so a change here changes them too.
const std::string good = "1 250 40 35 -35 -0.785398 0.300000 0.310000 1\n";

TEST(Cuestats, Summaries) {
    // A row holds its name, the arguments, the standard input, then the expected output, error
    // text and exit status. Status 1 goes with a bad entry, whose preceding summary is still
    // printed, and 2 with a bad option. In the row with nan and inf, the times 250, -100 and 900
    // give the span 1000 and the period 1025, and only the first entry is canonical, as the third
    // writes 0.5 where printf gives 0.500000.
    expect_rows("cuestats", {
        {"no entries", {}, " \n", "entries    0\ncanonical  0\n", "", 0},
        {"no entries, JSON", {"--json"}, "",
         "{\"entries\":0,\"canonical\":0,\"time\":{\"lowest\":null,\"highest\":null,\"span\":null,\"period\":null},"
         "\"kinds\":[],\"other_kinds\":{\"entries\":0,\"lowest_time\":null,\"highest_time\":null},"
         "\"d\":{\"lowest\":null,\"highest\":null},\"x\":{\"lowest\":null,\"highest\":null},"
         "\"y\":{\"lowest\":null,\"highest\":null},\"angle\":{\"lowest\":null,\"highest\":null,\"nan\":0,\"inf\":0},"
         "\"zx\":{\"lowest\":null,\"highest\":null,\"nan\":0,\"inf\":0},\"zy\":{\"lowest\":null,\"highest\":null,"
         "\"nan\":0,\"inf\":0},\"flag\":{\"lowest\":null,\"highest\":null}}\n", "", 0},
        {"two kinds, a messy entry, nan and inf", {},
         good + "2 -100 7 0 0 -0 nan inf 0\n" + "1 900 40 35 -35 0.5 0.300000 0.310000 1\n",
         "entries    3\n"
         "canonical  1\n"
         "\n"
         "field     lowest   highest  nan  inf\n"
         "time        -100       900\n"
         "d              7        40\n"
         "x              0        35\n"
         "y            -35         0\n"
         "angle  -0.785398  0.500000    0    0\n"
         "zx      0.300000  0.300000    1    0\n"
         "zy      0.310000  0.310000    0    1\n"
         "flag           0         1\n"
         "\n"
         "span    1000\n"
         "period  1025\n"
         "\n"
         "kind  entries  lowest time  highest time\n"
         "1           2          250           900\n"
         "2           1         -100          -100\n", "", 0},
        {"the period wraps around as reprise's does", {"--json"},
         "0 -2147483648 0 0 0 0 0 0 0\n0 2147483647 0 0 0 0 0 0 0\n",
         "{\"entries\":2,\"canonical\":0,\"time\":{\"lowest\":-2147483648,\"highest\":2147483647,\"span\":4294967295,"
         "\"period\":24},\"kinds\":[{\"kind\":0,\"entries\":2,\"lowest_time\":-2147483648,\"highest_time\":2147483647}],"
         "\"other_kinds\":{\"entries\":0,\"lowest_time\":null,\"highest_time\":null},\"d\":{\"lowest\":0,\"highest\":0},"
         "\"x\":{\"lowest\":0,\"highest\":0},\"y\":{\"lowest\":0,\"highest\":0},"
         "\"angle\":{\"lowest\":0.000000,\"highest\":0.000000,\"nan\":0,\"inf\":0},"
         "\"zx\":{\"lowest\":0.000000,\"highest\":0.000000,\"nan\":0,\"inf\":0},"
         "\"zy\":{\"lowest\":0.000000,\"highest\":0.000000,\"nan\":0,\"inf\":0},\"flag\":{\"lowest\":0,\"highest\":0}}\n",
         "", 0},
        {"-0 below 0, whichever comes first", {"--json"},
         "0 0 0 0 0 0.000000 -0.000000 0.000000 0\n0 0 0 0 0 -0.000000 0.000000 -0 0\n",
         "{\"entries\":2,\"canonical\":1,\"time\":{\"lowest\":0,\"highest\":0,\"span\":0,\"period\":25},"
         "\"kinds\":[{\"kind\":0,\"entries\":2,\"lowest_time\":0,\"highest_time\":0}],"
         "\"other_kinds\":{\"entries\":0,\"lowest_time\":null,\"highest_time\":null},\"d\":{\"lowest\":0,\"highest\":0},"
         "\"x\":{\"lowest\":0,\"highest\":0},\"y\":{\"lowest\":0,\"highest\":0},"
         "\"angle\":{\"lowest\":-0.000000,\"highest\":0.000000,\"nan\":0,\"inf\":0},"
         "\"zx\":{\"lowest\":-0.000000,\"highest\":0.000000,\"nan\":0,\"inf\":0},"
         "\"zy\":{\"lowest\":-0.000000,\"highest\":0.000000,\"nan\":0,\"inf\":0},\"flag\":{\"lowest\":0,\"highest\":0}}\n",
         "", 0},
        {"a bad entry: the summary before it, then where it is", {}, good + "1 2 x\n" + good,
         "entries    1\ncanonical  1\n\nfield     lowest    highest  nan  inf\ntime         250        250\n"
         "d             40         40\nx             35         35\ny            -35        -35\n"
         "angle  -0.785398  -0.785398    0    0\nzx      0.300000   0.300000    0    0\n"
         "zy      0.310000   0.310000    0    0\nflag           1          1\n\nspan     0\nperiod  25\n\n"
         "kind  entries  lowest time  highest time\n1           1          250           250\n",
         "cuestats: line 2: entry 2: field d: expected an integer, found \"x\"\n", 1},
        {"an unknown option", {"--bogus"}, "", "", "cuestats: unknown option: --bogus\n", 2},
    });
}

std::string canonical_figure(const std::string& json) {
    // The JSON left over is dropped; without_canonical works on its own copy, so the caller's text
    // stays whole.
    std::uint64_t canonical = 0;
    without_canonical(json, canonical);
    return std::to_string(canonical);
}

// Small scripts whose count of canonical lines is known, each read from a
// file, from a pipe at once and from a pipe that brings a few bytes at a time;
// the count must also be the plain one.
TEST(Cuestats, CountsEveryCanonicalLine) {
    const std::string line = good;                            // 46 bytes, canonical
    const std::string messy = "1 250 40 35 -35 +0.5 0.3 0.31 1\n";  // not canonical
    const std::string cut = line.substr(0, line.size() - 1);   // no line feed
    std::string scattered, crossing;
    // Six messy lines before each canonical one, five times over, so the count is 5.
    for (int i = 0; i < 5; ++i) scattered += messy + messy + messy + messy + messy + messy + line;
    // Lines of 46 and 33 bytes: over 16 KiB some line crosses every window's end.
    for (int i = 0; i < 400; ++i) crossing += (i % 3 == 0 ? messy : "") + line;
    // The counts follow from two conditions: the entry starts its line, and its line feed comes
    // directly after the flag. Of the three CR-LF row's entries only the middle one qualifies, as
    // the others have a carriage return after the flag. In the row with tabs, the first entry is
    // followed by a tab and the second preceded by one, which leaves the third.
    struct row {
        const char* what;
        std::string text;
        std::uint64_t canonical;
    } rows[] = {
        {"one line", line, 1},
        {"canonical lines among more messy ones than the quick search passes over", scattered, 5},
        {"over 16 KiB, lines crossing the window's end", crossing, 400},
        {"a blank run longer than the window, then a line", std::string(20000, ' ') + "\n" + line, 1},
        {"a blank run longer than the window ending the line before", line + std::string(20000, ' ') + line, 1},
        {"CR-LF lines", cut + "\r\n" + line + cut + "\r\n", 1},
        {"two entries on one line", cut + " " + line, 0},
        {"two entries on one line, after tabs", cut + "\t\t" + line + line, 1},
        {"an entry over two lines", "1 250 40 35 -35\n-0.785398 0.300000 0.310000 1\n" + line, 1},
        {"blanks before the entry on its line", "  " + line + "\t\n" + line, 1},
        {"no line feed at the end", line + cut, 1},
        {"a blank after the last field", cut + " \n" + line, 1},
        {"reals of 10^9 and more, then the same below", "0 0 0 0 0 1000000000.000000 0.000000 0.000000 0\n" + line, 1},
    };
    // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/cuestats_count.XXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    // Only the name is needed; the file is opened anew for each row.
    close(fd);
    for (const row& r : rows) {
        // Checks the table itself first, so that a wrong expected count isn't taken for a failure
        // of the program.
        ASSERT_EQ(plain_read(r.text).canonical_lines, r.canonical) << r.what;
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the program opens the file. trunc drops the row before, which may have been longer.
        std::ofstream(pattern, std::ios::binary | std::ios::trunc) << r.text;
        run_options from_file;
        from_file.stdin_path = pattern;
        run_options at_once;
        at_once.stdin_text = r.text;
        std::size_t at = 0;
        std::string chunked_out;
        // Hands out at most 29 bytes a call, less than the 46 of a canonical line, so no piece
        // holds a whole one. Once the text is used up the minimum is 0, and so is the result. The
        // position is kept in at, which starts over for each row.
        input_source few_bytes = [&](char* buffer, std::size_t capacity) {
            std::size_t n = std::min({capacity, r.text.size() - at, std::size_t{29}});
            std::memcpy(buffer, r.text.data() + at, n);
            at += n;
            usleep(50);  // so that the program reads the pieces one by one
            return n;
        };
        run_result runs[] = {
            run_program(program_path("cuestats"), {"--json"}, from_file),
            run_program(program_path("cuestats"), {"--json"}, at_once),
            stream_program(program_path("cuestats"), {"--json"}, few_bytes,
                           [&](const char* data, std::size_t size) { chunked_out.append(data, size); }),
        };
        // The streamed run delivers its output through the callback, so it is put where the other
        // two have theirs and the loop below can treat the three alike.
        runs[2].out = chunked_out;
        const char* how[] = {"from a file", "from a pipe at once", "from a pipe a few bytes at a time"};
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(runs[k].status, 0) << r.what << ", " << how[k] << "\n" << describe(runs[k]);
            EXPECT_EQ(canonical_figure(runs[k].out), std::to_string(r.canonical))
                << r.what << ", " << how[k] << "\n--- input ---\n" << r.text;
        }
    }
    unlink(pattern);
}

// Everything before the first comma, such as {"entries":5, which is enough to tell which files
// were read.
std::string entries_line(const std::string& json) { return json.substr(0, json.find(',')); }

TEST(Cuestats, FilesAsOneScript) {
    char pattern[] = "/tmp/cuestats_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    auto file = [&](const std::string& name, const std::string& text) {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    };
    // a holds two good entries, b one good entry and then a bad one; the expected counts below are
    // sums of these.
    std::string a = file("a.txt", good + good), b = file("b.txt", good + "1 2 x\n");
    // A file that can't be opened or read is reported and passed over: the entries of a still
    // count, though the status is 1. A bad entry ends the reading instead: a, b, a gives 2 + 1 =
    // 3, where reading the last a would give 5. Lines and entries in the message are counted
    // within the file, hence entry 2 of b and not entry 4.
    struct row {
        std::vector<std::string> args;
        std::string in, entries, err;
        int status;
    } rows[] = {
        {{"--json", a, "-", a}, good, "{\"entries\":5", "", 0},
        {{"--json", dir + "/none", a}, "", "{\"entries\":2", "cuestats: " + dir + "/none: No such file or directory\n", 1},
        {{"--json", dir, a}, "", "{\"entries\":2", "cuestats: " + dir + ": read error: Is a directory\n", 1},
        {{"--json", a, b, a}, "", "{\"entries\":3",
         "cuestats: " + b + ": line 2: entry 2: field d: expected an integer, found \"x\"\n", 1},
        {{"--json", "-"}, "1 2 x", "{\"entries\":0", "cuestats: <stdin>: line 1: entry 1: field d: expected an integer, found \"x\"\n", 1},
    };
    for (const row& r : rows) {
        run_options options;
        options.stdin_text = r.in;
        run_result got = run_program(program_path("cuestats"), r.args, options);
        EXPECT_TRUE(entries_line(got.out) == r.entries && got.err == r.err && got.status == r.status)
            << r.args[1] << "\n" << describe(got);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(Cuestats, StandardOptionsAndWriteErrors) {
    run_result help = run_program(program_path("cuestats"), {"--help"});
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the start, so this tests the first
    // line of the help and leaves the rest free to change.
    EXPECT_EQ(help.out.rfind("usage: cuestats [--json] [FILE...]\n", 0), 0u) << help.out;
    run_result version = run_program(program_path("cuestats"), {"--version"});
    EXPECT_EQ(version.out, version_text("cuestats"));
    run_options full;
    full.stdin_text = good;
    // Linux's /dev/full fails writes with "No space left on device". The input is a good entry, so
    // the write error alone accounts for the status 1.
    full.stdout_path = "/dev/full";
    run_result failed = run_program(program_path("cuestats"), {}, full);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "cuestats: write error: No space left on device\n");
}

}  // namespace
