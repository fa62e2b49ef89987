#include <cstring>
#include <string>
#include <unistd.h>

#include "cli/arguments.h"
#include "cli/file_operands.h"
#include "cuekit/entry_reader.h"
#include "cuekit/input_stream.h"
#include "cuekit/output_stream.h"
#include "gather_figures.h"
#include "io/diagnostics.h"
#include "summary_output.h"

namespace {

const cuekit::program_info info = {
    "cuestats",
    "usage: cuestats [--json] [FILE...]\n",
    "Reads the scripts, as one, and writes a summary of their entries to standard output: how many,\n"
    "of which kinds, their times and the range of every field.\n"
    "  --json  one JSON object instead of aligned text\n"
    "  FILE    a script to read; standard input when none is given, or for -\n"
    "example: orbitgen 0 50 7 1000 | cuestats\n",
};

// Large (the table of kinds), so not on the stack.
cuekit::script_figures figures;

bool write_summary(bool json) {
    cuekit::output_stream out(STDOUT_FILENO, std::size_t{64} << 10);
    if (json) {
        cuekit::write_summary_json(figures, out);
    } else {
        cuekit::write_summary_text(figures, out);
    }
    return cuekit::flush_or_report(out);
}

// The reader's message, after "cuestats: FILE" where files are named.
void report(const cuekit::entry_reader& reader, bool named, const char* file) {
    std::string prefix = std::string("cuestats: ") + file;
    if (named) cuekit::set_program_name(prefix.c_str());
    reader.report_failure();
    cuekit::set_program_name("cuestats");
}

}  // namespace

int main(int argc, char** argv) {
    cuekit::handle_standard_options(argc, argv, info);
    bool json = false;
    const cuekit::flag_option flags[] = {{"--json", &json}};
    std::vector<const char*> files = cuekit::file_operands(argc, argv, flags, 1);
    // Messages name the file whenever a file operand was given.
    bool named = false, options_ended = false;
    for (int i = 1; i < argc; ++i) {
        if (!options_ended && std::strcmp(argv[i], "--") == 0) {
            options_ended = true;
        } else if (options_ended || std::strcmp(argv[i], "--json") != 0) {
            named = true;
        }
    }

    bool failed = false;
    for (const char* operand : files) {
        cuekit::opened_file file;
        if (!cuekit::open_operand(operand, file)) {
            failed = true;
            continue;
        }
        cuekit::input_stream in(file.fd);
        cuekit::entry_reader reader(in);
        cuekit::gather_figures(reader, figures);
        bool clean = reader.clean_end();
        bool read_error = in.error() != 0;
        cuekit::close_operand(file);
        if (clean) continue;
        failed = true;
        if (read_error) {
            // This file is cut short; the others are still read.
            report(reader, named, std::strcmp(operand, "-") == 0 ? "<stdin>" : operand);
            continue;
        }
        // A bad entry ends the script: the summary of the entries before it,
        // then where it is.
        write_summary(json);
        report(reader, named, std::strcmp(operand, "-") == 0 ? "<stdin>" : operand);
        return cuekit::exit_failure;
    }
    if (!write_summary(json)) return cuekit::exit_failure;
    return failed ? cuekit::exit_failure : cuekit::exit_ok;
}
