#include <unistd.h>

#include "cli/arguments.h"
#include "cli/file_operands.h"
#include "cuekit/input_stream.h"
#include "cuekit/output_stream.h"
#include "problem_report.h"
#include "script_check.h"

namespace {

const cuekit::program_info info = {
    "cuecheck",
    "usage: cuecheck [--strict] [FILE...]\n",
    "Reads each script as the programs of the suite read it and reports on standard error every\n"
    "entry that does not read, and every one that reads but not as the programs write it.\n"
    "  --strict  warnings fail the check too\n"
    "  FILE      a script to check; standard input when none is given, or for -\n"
    "example: cuecheck hand.txt && pullback 1000 < hand.txt > out.txt\n",
};

}  // namespace

int main(int argc, char** argv) {
    cuekit::handle_standard_options(argc, argv, info);
    bool strict = false;
    const cuekit::flag_option flags[] = {{"--strict", &strict}};
    std::vector<const char*> files = cuekit::file_operands(argc, argv, flags, 1);

    bool failed = false;
    // The problems are many lines at times: one buffered stream for them all,
    // flushed after each file so that other messages fall in order.
    cuekit::output_stream err(STDERR_FILENO, std::size_t{64} << 10);
    for (const char* operand : files) {
        cuekit::opened_file file;
        if (!cuekit::open_operand(operand, file)) {
            failed = true;
            continue;
        }
        cuekit::input_stream in(file.fd);
        cuekit::problem_report report(err, file.name);
        std::uint64_t entries = cuekit::check_script(in, report);
        report.finish(entries);
        err.flush();
        cuekit::close_operand(file);
        if (report.errors() != 0 || (strict && report.warnings() != 0)) failed = true;
    }
    return failed ? cuekit::exit_failure : cuekit::exit_ok;
}
