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

inline void expect_row(const std::string& program, const process_case& row) {
    run_options options;
    options.stdin_text = row.in;
    run_result r = run_program(program_path(program), row.args, options);
    EXPECT_TRUE(r.out == row.out && r.err == row.err && r.status == row.status && r.signal == 0)
        << program << ": " << row.what << "\n--- input ---\n" << row.in << "\n--- expected stdout ---\n" << row.out
        << "\n--- expected stderr ---\n" << row.err << "\n--- expected status " << row.status << "\n"
        << describe(r);
}

inline void expect_rows(const std::string& program, const std::vector<process_case>& rows) {
    for (const process_case& row : rows) expect_row(program, row);
}

// A row of a table that runs more than one program.
struct program_case {
    const char* program;
    process_case row;
};

inline void expect_rows(const std::vector<program_case>& rows) {
    for (const program_case& c : rows) expect_row(c.program, c.row);
}

}  // namespace cuekit::testing

namespace cuekit::testing {

// The first line where two outputs differ, with its number, for failure messages.
inline std::string first_difference(const std::string& ours, const std::string& theirs) {
    std::size_t at = 0, line = 1;
    while (at < ours.size() && at < theirs.size() && ours[at] == theirs[at]) {
        if (ours[at] == '\n') ++line;
        ++at;
    }
    if (at == ours.size() && at == theirs.size()) return "no difference";
    std::size_t start = ours.rfind('\n', at == 0 ? 0 : at - 1);
    start = start == std::string::npos || at == 0 ? 0 : start + 1;
    auto line_of = [start](const std::string& text) {
        std::size_t end = text.find('\n', start);
        return start >= text.size() ? std::string("(end of output)") : text.substr(start, end - start);
    };
    return "line " + std::to_string(line) + ":\n  ours:   " + line_of(ours) + "\n  theirs: " + line_of(theirs);
}

// Runs the program and its plain C-library version on the same input: the
// standard output must be the same byte for byte. The baseline always ends with
// status 0; ours ends with our_status.
inline void expect_same_as_baseline(const std::string& program, const std::vector<std::string>& args,
                                    const std::string& input, int our_status, const std::string& what) {
    run_options options;
    options.stdin_text = input;
    run_result ours = run_program(program_path(program), args, options);
    run_result theirs = run_program(baseline_path(program), args, options);
    ASSERT_EQ(theirs.status, 0) << what << "\n" << describe(theirs);
    EXPECT_EQ(ours.status, our_status) << what << "\n" << describe(ours);
    EXPECT_TRUE(ours.out == theirs.out) << what << ": outputs differ at " << first_difference(ours.out, theirs.out);
}

}  // namespace cuekit::testing
