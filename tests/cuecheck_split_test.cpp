// cuecheck's two ways of reading against each other: the entries of the
// reader's split, taken many at a time where no warning of theirs is shown,
// against the careful way, field by field, which the process tests hold to
// pullback 0. Every report (each message, count, line and column, the entries
// read) must be the same, with every kernel table the processor runs.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cuekit/input_stream.h"
#include "cuekit/output_stream.h"
#include "kernels/dispatch.h"
#include "problem_report.h"
#include "script_check.h"
#include "script_samples.h"

namespace {

using cuekit::cuecheck::check_ways;
using cuekit::detail::kernel_set;

int memfd_holding(const std::string& text) {
    int fd = memfd_create("cuecheck_split_test", MFD_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    EXPECT_EQ(lseek(fd, 0, SEEK_SET), 0);
    return fd;
}

// What cuecheck writes for the text, read one way with one kernel table.
std::string report_of(const std::string& text, check_ways ways, const kernel_set& kernels) {
    int in_fd = memfd_holding(text);
    int err_fd = memfd_create("report", MFD_CLOEXEC);
    {
        cuekit::input_stream in(in_fd);
        cuekit::output_stream err(err_fd);
        cuekit::cuecheck::problem_report report(err, "t");
        std::uint64_t entries = cuekit::cuecheck::check_script(in, report, ways, kernels);
        report.finish(entries);
        err.flush();
    }
    std::string out(static_cast<std::size_t>(lseek(err_fd, 0, SEEK_CUR)), '\0');
    EXPECT_EQ(pread(err_fd, out.data(), out.size(), 0), static_cast<ssize_t>(out.size()));
    close(in_fd);
    close(err_fd);
    return out;
}

const std::vector<const kernel_set*>& kernel_sets() {
    static const std::vector<const kernel_set*> runnable = [] {
        for (const kernel_set* set : cuekit::detail::all_kernel_sets) {
            if (!cuekit::detail::processor_runs(*set)) {
                std::printf("not run: the %s kernels (this processor lacks them)\n", set->name);
            }
        }
        return cuekit::detail::runnable_kernel_sets();
    }();
    return runnable;
}

// Changes of the kinds that part the two ways: numbers written together
// ("9-3", read as two), blank runs longer than the split's reach, text that is
// no number, numbers out of range or not in the written form, line feeds moved
// in and out of entries, bytes cut off, the '\0' the window ends with.
std::string mutated(std::string text, std::mt19937_64& random, int steps) {
    auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    static const std::string numbers[] = {
        "x", "9.5", "5-3", "2147483648", "-2147483649", "2147483647", "-2147483648", "1e400", "1e-400", "0x1p4",
        "+5", "007", "-0", "1e3", "nan", "-inf", "nan(", "+", ".", "-0.000000", "1234567890.000000",
        "99999999999.500000", "12345678901234567.000000", "1234567890123.456789", "-123456789.000000",
        ".500000", "5.", "0.0000001", "00.000000", std::string(130, '7'),
    };
    for (int s = 0; s < steps; ++s) {
        std::size_t at = text.empty() ? 0 : pick(text.size() + 1);
        switch (pick(8)) {
            case 0: text.erase(at, 1 + pick(3)); break;
            case 1: text.insert(at, std::string(100 + pick(100), " \n\t"[pick(3)])); break;
            case 2: text.insert(at, 1, " \n\r\t\v\f\0-+.e"[pick(11)]); break;
            case 3:  // a blank becomes a line feed, or a line feed a blank
                cuekit::testing::swap_blank_and_line_feed(text, at, pick(2) != 0);
                break;
            case 4: {  // two numbers written together
                std::size_t p = text.find(' ', at);
                if (p != std::string::npos) text.erase(p, 1);
                break;
            }
            default:  // a number replaced
                cuekit::testing::replace_number(text, at, [&] { return std::string(numbers[pick(std::size(numbers))]); });
                break;
        }
    }
    return text;
}

// Generated scripts of every kind, clean or changed in a few places or many:
// in canonical text the warnings are few, so that entries with one to show
// (read carefully) and entries without (taken by the split) take turns; in
// messy text every kind of warning is soon past its limit. Now and then a
// script long enough to cross the stream's refills.
TEST(CuecheckSplit, TakesEveryEntryAsTheCarefulWayDoes) {
    using namespace cuekit::testing;
    std::mt19937_64 random(20261220);
    int with_errors = 0, clean = 0;
    for (int round = 0; round < 1200; ++round) {
        std::uint64_t seed = random();
        std::size_t count = round % 200 == 7 ? 30000 : round % 10 == 3 ? 300 + random() % 700 : 1 + random() % 40;
        int kind = static_cast<int>(random() % 3);
        sample_script base = kind == 0   ? canonical_script(seed, count)
                             : kind == 1 ? messy_script(seed, count)
                                         : suite_like_script(seed, count);
        int steps = round % 4 == 0 ? 0 : round % 4 == 1 ? 1 + static_cast<int>(random() % 3)
                                                        : static_cast<int>(count / (1 + random() % 20));
        std::string text = mutated(base.text, random, steps);
        std::string careful = report_of(text, check_ways::careful_only, cuekit::detail::scalar_kernels);
        (careful.find(": error: ") != std::string::npos ? with_errors : clean) += 1;
        for (const kernel_set* set : kernel_sets()) {
            std::string split = report_of(text, check_ways::all, *set);
            if (split != careful) {
                std::string shown = text.size() <= 20000 ? text : text.substr(0, 20000) + "...";
                FAIL() << "round " << round << ", " << set->name << " kernels, input:\n"
                       << shown << "\n--- careful ---\n" << careful << "--- split ---\n" << split;
            }
        }
    }
    EXPECT_GT(with_errors, 300);
    EXPECT_GT(clean, 300);
}

// Where a split entry starts or ends in the window, crafted: blank runs just
// short of and past the split's reach, entries right at the end of the input,
// an entry right after one with an error on the same line, and the glued
// number after a careful entry.
TEST(CuecheckSplit, CraftedLayouts) {
    const std::string line = "+1 2 3 4 5 0.5 0.25 0.125 6";
    std::vector<std::string> texts;
    for (std::size_t blanks : {1u, 37u, 60u, 61u, 62u, 63u, 64u, 90u, 100u, 101u, 127u, 128u, 129u, 200u}) {
        for (const char* blank : {" ", "\n", "\r\n", "\t"}) {
            std::string run;
            for (std::size_t i = 0; i < blanks; i += std::strlen(blank)) run += blank;
            std::string many;
            for (int i = 0; i < 12; ++i) many += line + run;
            texts.push_back(many);
            texts.push_back(many + line);              // the last without a blank after it
            texts.push_back(run + many + "7 8" + run);  // ends after 2 of 9 fields
        }
    }
    std::string shared;
    for (int i = 0; i < 40; ++i) shared += line + (i % 3 == 0 ? " " : "\n");
    texts.push_back(shared);
    texts.push_back(line + " x " + line + " " + line + "\n" + line + "\n");
    // The entry after "9-3" is read carefully: were it taken by the split,
    // the error at "9.5 x" would not name the number read as two before it.
    texts.push_back(shared + "1 2 3 4 5 0.5 0.25 0.125 9-3 4 5 6 7 0.5 0.25 0.125 8 1 2 3 4 5 0.5 0.25 0.125 9.5 x\n" +
                    shared);
    texts.push_back(shared + std::string(1, '\0') + shared);
    for (const std::string& text : texts) {
        std::string careful = report_of(text, check_ways::careful_only, cuekit::detail::scalar_kernels);
        for (const kernel_set* set : kernel_sets()) {
            ASSERT_EQ(report_of(text, check_ways::all, *set), careful) << set->name << " kernels, input:\n" << text;
        }
    }
}

}  // namespace
