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

#include "process_runner.h"
#include "process_table.h"
#include "script_samples.h"

namespace {

using namespace cuekit::testing;

std::string f(const char* format, double v) {
    char text[400];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// The summary in JSON worked out apart from the program: the entries as
// sscanf reads them, plain maps and printf's "%d" and "%f".
struct plain_figures {
    std::uint64_t entries = 0, canonical_lines = 0;
    std::vector<cuekit::script_entry> all;
};

plain_figures plain_read(const std::string& text) {
    plain_figures p;
    const char* s = text.c_str();
    std::size_t at = 0;
    for (;;) {
        cuekit::script_entry e;
        int start = 0, end = 0;
        if (std::sscanf(s + at, " %n%d %d %d %d %d %lf %lf %lf %d%n", &start, &e.kind, &e.time, &e.d, &e.x, &e.y,
                        &e.angle, &e.zx, &e.zy, &e.flag, &end) != 9) {
            break;
        }
        std::size_t begin = at + static_cast<std::size_t>(start), stop = at + static_cast<std::size_t>(end);
        // A line of its own, as printf writes it, with reals below 10^9.
        std::string line = printed_line(e);
        bool small = std::fabs(e.angle) < 1e9 && std::fabs(e.zx) < 1e9 && std::fabs(e.zy) < 1e9;
        if (small && (begin == 0 || s[begin - 1] == '\n') && text.compare(begin, line.size(), line) == 0) ++p.canonical_lines;
        p.all.push_back(e);
        ++p.entries;
        at = stop;
    }
    return p;
}

std::string plain_json(const plain_figures& p) {
    auto range_i = [&](auto field) {
        if (p.all.empty()) return std::string("{\"lowest\":null,\"highest\":null}");
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (const auto& e : p.all) lo = std::min(lo, field(e)), hi = std::max(hi, field(e));
        return "{\"lowest\":" + std::to_string(lo) + ",\"highest\":" + std::to_string(hi) + "}";
    };
    auto range_r = [&](auto field) {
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
        if (kinds.count(e.kind) || kinds.size() < 1000) kinds[e.kind].push_back(e.time);
        else other.push_back(e.time);
    }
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
        int64_t span = int64_t{hi} - lo;
        json += "{\"lowest\":" + std::to_string(lo) + ",\"highest\":" + std::to_string(hi) + ",\"span\":" +
                std::to_string(span) + ",\"period\":" + std::to_string((span + 25) % (int64_t{1} << 32)) + "}";
    }
    json += ",\"kinds\":[";
    bool first = true;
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

// The program's figures but "canonical", which is checked apart: the reader
// takes a line as text only where it looks for one.
std::string without_canonical(std::string json, std::uint64_t& canonical) {
    const std::string key = "\"canonical\":";
    std::size_t at = json.find(key) + key.size();
    std::size_t end = json.find(',', at);
    canonical = std::stoull(json.substr(at, end - at));
    return json.replace(at, end - at, "CANONICAL");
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
        };
        samples[3].script.text += messy_script(seed + 10, 500).text;
        for (const sample& s : samples) {
            run_options options;
            options.stdin_text = s.script.text;
            run_result r = run_program(program_path("cuestats"), {"--json"}, options);
            std::string what = std::string(s.what) + ", seed " + std::to_string(seed);
            ASSERT_EQ(r.status, 0) << what << "\n" << describe(r);
            plain_figures plain = plain_read(s.script.text);
            std::uint64_t canonical = 0;
            EXPECT_EQ(without_canonical(r.out, canonical), plain_json(plain)) << what << "\n--- input ---\n" << s.script.text;
            EXPECT_LE(canonical, plain.canonical_lines) << what;
            if (s.all_canonical) {
                EXPECT_EQ(canonical, plain.entries) << what;
            }
        }
    }
}

const std::string good = "1 250 40 35 -35 -0.785398 0.300000 0.310000 1\n";

TEST(Cuestats, Summaries) {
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
    std::string a = file("a.txt", good + good), b = file("b.txt", good + "1 2 x\n");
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
    EXPECT_EQ(help.out.rfind("usage: cuestats [--json] [FILE...]\n", 0), 0u) << help.out;
    run_result version = run_program(program_path("cuestats"), {"--version"});
    EXPECT_EQ(version.out, version_text("cuestats"));
    run_options full;
    full.stdin_text = good;
    full.stdout_path = "/dev/full";
    run_result failed = run_program(program_path("cuestats"), {}, full);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "cuestats: write error: No space left on device\n");
}

}  // namespace
