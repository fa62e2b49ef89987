#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cuekit/entry_writer.h"

TEST(WriterSmoke, PrintsTheExampleLine) {
    cuekit::script_entry e{1, 250, 40, 35, -35, -0.7853982, 0.3, 0.31, 1};
    char line[cuekit::max_entry_line];
    char* end = cuekit::format_entry(line, e);
    EXPECT_EQ(std::string(line, end), "1 250 40 35 -35 -0.785398 0.300000 0.310000 1\n");
}
