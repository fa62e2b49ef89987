// cuecheck: its options and files; each file checked in turn, its problems
// and its summary line on standard error.

#include <unistd.h>

#include "cli/arguments.h"
#include "cli/file_operands.h"
#include "cuekit/input_stream.h"
#include "cuekit/output_stream.h"
#include "problem_report.h"
#include "script_check.h"

namespace cuekit::cuecheck {
namespace {

constexpr program_info info = {
    "cuecheck",
    "usage: cuecheck [--strict] [FILE...]\n",
    "Reads each script as the programs of the suite read it and reports on standard\n"
    "error every entry that does not read, and every one that reads but not as the\n"
    "programs write it.\n"
    "  --strict  warnings fail the check too\n"
    "  FILE      a script to check; standard input when none is given, or for -\n"
    "example: cuecheck hand.txt && pullback 1000 < hand.txt > out.txt\n",
    0,     // file operands and options, read by file_operands
    true,
};

int run(int argc, char** argv) {
    handle_standard_options(argc, argv, info);
    bool strict = false;
    const flag_option flags[] = {{"--strict", &strict}};
    std::vector<const char*> files = file_operands(argc, argv, flags, 1);

    bool failed = false;
    // The problems are many lines at times: one buffered stream for them all,
    // flushed after each file so that other messages fall in order.
    output_stream err(STDERR_FILENO, std::size_t{64} << 10);
    for (const char* operand : files) {
        opened_file file;
        if (!open_operand(operand, file)) {
            failed = true;
            continue;
        }
        input_stream in(file.fd);
        problem_report report(err, file.name);
        std::uint64_t entries = check_script(in, report);
        report.finish(entries);
        err.flush();
        close_operand(file);
        if (report.errors() != 0 || (strict && report.warnings() != 0)) failed = true;
    }
    return failed ? exit_failure : exit_ok;
}

}  // namespace
}  // namespace cuekit::cuecheck

int main(int argc, char** argv) { return cuekit::cuecheck::run(argc, argv); }
