#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_runner.h"

namespace cuekit::testing {

// One row of a process test: what the program is given and all that it must answer.
struct process_case {
    const char* what;
    std::vector<std::string> args;
    std::string in;
    std::string out;
    std::string err;
    int status;
};

inline void expect_rows(const std::string& program, const std::vector<process_case>& rows) {
    for (const process_case& row : rows) {
        run_options options;
        options.stdin_text = row.in;
        run_result r = run_program(program_path(program), row.args, options);
        EXPECT_TRUE(r.out == row.out && r.err == row.err && r.status == row.status && r.signal == 0)
            << row.what << "\n--- input ---\n" << row.in << "\n--- expected stdout ---\n" << row.out
            << "\n--- expected stderr ---\n" << row.err << "\n--- expected status " << row.status << "\n"
            << describe(r);
    }
}

}  // namespace cuekit::testing
