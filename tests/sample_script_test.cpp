// cuekit-sample-script, the command line of the tests' sample scripts: it
// writes the very scripts the library makes, so that the benchmark and the
// tests feed the programs the same text.

#include <gtest/gtest.h>

#include "process_runner.h"
#include "script_samples.h"

namespace {

using namespace cuekit::testing;

TEST(SampleScript, WritesTheLibrarysScripts) {
    const std::string tool = program_path("cuekit-sample-script");
    struct row {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::vector<row> rows = {
        {{"canonical", "500", "3"}, canonical_script(3, 500).text},
        {{"suite", "500", "4"}, suite_like_script(4, 500).text},
        {{"messy", "500", "5"}, messy_script(5, 500).text},
        {{"messy", "300"}, messy_script(1, 300).text},  // seed 1 when none is given
        {{"canonical", "0"}, ""},
    };
    for (const row& r : rows) {
        run_result result = run_program(tool, r.args);
        EXPECT_EQ(result.status, 0) << describe(result);
        EXPECT_TRUE(result.out == r.expected) << r.args[0] << " " << r.args[1] << ": " << result.out.size()
                                              << " bytes, not " << r.expected.size();
    }
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{}, {"messy"}, {"tidy", "10"}}) {
        run_result result = run_program(tool, wrong);
        EXPECT_EQ(result.status, 2) << describe(result);
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(result.err.empty());
    }
}

}  // namespace
