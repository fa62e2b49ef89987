#pragma once

// Process tests as tables: each row what a program is given and all that it
// must answer, run the same way for the whole table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cuekit/version.h"
#include "process_runner.h"

namespace cuekit::testing {

// One row of a table of several programs. The status is the exit status, or
// 128 plus the signal for a program that a signal ended, as a shell shows it.
struct process_row {
    std::string program;
    std::vector<std::string> args;
    std::string in;
    std::string out;
    std::string err;
    int status;
};

// Runs every row as `how` says, with the row's stdin as input, and expects
// exactly its stdout, stderr and status. Where how.stdout_limit is set, our
// end of stdout closes once the row's stdout has come, and the output must
// begin with it.
inline void expect_rows(const std::vector<process_row>& rows, const run_options& how = {}) {
    for (const process_row& row : rows) {
        run_options options = how;
        options.stdin_text = row.in;
        if (how.stdout_limit != 0) options.stdout_limit = row.out.size();
        run_result r = run_program(program_path(row.program), row.args, options);
        int status = r.signal != 0 ? 128 + r.signal : r.status;
        bool out_ok = how.stdout_limit != 0 ? r.out.compare(0, row.out.size(), row.out) == 0 : r.out == row.out;
        std::string args;
        for (const std::string& a : row.args) args += " '" + a + "'";
        EXPECT_TRUE(out_ok && r.err == row.err && status == row.status && !r.timed_out)
            << row.program << args << "\n--- input (" << row.in.size() << " bytes) ---\n" << row.in.substr(0, 2000)
            << "\n--- expected stdout (" << row.out.size() << " bytes) ---\n" << row.out.substr(0, 2000)
            << "\n--- expected stderr ---\n" << row.err << "\n--- expected status " << row.status << "\n" << describe(r);
    }
}

// What --version writes: the program and the suite's version, then the
// copyright and the licence.
inline std::string version_text(const std::string& program) {
    return program + " (cuekit) " CUEKIT_VERSION "\n"
                     "Copyright (C) 2026 the cuekit developers\n"
                     "License MIT: <https://opensource.org/licenses/MIT>\n"
                     "This is free software: you are free to change and redistribute it.\n"
                     "There is NO WARRANTY, to the extent permitted by law.\n";
}

// One row of a table of one program, with what the row shows.
struct process_case {
    const char* what;
    std::vector<std::string> args;
    std::string in;
    std::string out;
    std::string err;
    int status;
};

inline void expect_rows(const std::string& program, const std::vector<process_case>& cases) {
    for (const process_case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_rows({{program, c.args, c.in, c.out, c.err, c.status}});
    }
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
