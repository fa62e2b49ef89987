// cuestats: its options and files; the entries of all of them gathered into
// one summary, written once the reading has ended.

#include <cstring>
#include <string>
#include <unistd.h>

#include "cli/arguments.h"
#include "cli/file_operands.h"
#include "cli/finish.h"
#include "cuekit/entry_reader.h"
#include "cuekit/input_stream.h"
#include "cuekit/output_stream.h"
#include "gather_figures.h"
#include "io/diagnostics.h"
#include "summary_output.h"

namespace cuekit::cuestats {
namespace {

constexpr program_info info = {
    "cuestats",
    "usage: cuestats [--json] [FILE...]\n",
    "Reads the scripts, as one, and writes a summary of their entries to standard\n"
    "output: how many, of which kinds, their times and the range of every field.\n"
    "  --json  one JSON object instead of aligned text\n"
    "  FILE    a script to read; standard input when none is given, or for -\n"
    "example: orbitgen 0 50 7 1000 | cuestats\n",
    0,     // file operands and options, read by file_operands
    true,
};

// Large (the table of kinds), so not on the stack.
script_figures figures;

bool write_summary(bool json) {
    output_stream out(STDOUT_FILENO, std::size_t{64} << 10);
    if (json) {
        write_summary_json(figures, out);
    } else {
        write_summary_text(figures, out);
    }
    return finish(out) == exit_ok;
}

// The reader's message, after "cuestats: FILE" where files are named.
void report(const entry_reader& reader, bool named, const char* file) {
    std::string prefix = std::string("cuestats: ") + file;
    if (named) set_program_name(prefix.c_str());
    reader.report_failure();
    set_program_name("cuestats");
}

int run(int argc, char** argv) {
    handle_standard_options(argc, argv, info);
    bool json = false;
    const flag_option flags[] = {{"--json", &json}};
    std::vector<const char*> files = file_operands(argc, argv, flags, 1);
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
        opened_file file;
        if (!open_operand(operand, file)) {
            failed = true;
            continue;
        }
        input_stream in(file.fd);
        entry_reader reader(in, canonical_search::exact);
        gather_figures(reader, figures);
        bool clean = reader.clean_end();
        bool read_error = in.error() != 0;
        close_operand(file);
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
        return exit_failure;
    }
    if (!write_summary(json)) return exit_failure;
    return failed ? exit_failure : exit_ok;
}

}  // namespace
}  // namespace cuekit::cuestats

int main(int argc, char** argv) { return cuekit::cuestats::run(argc, argv); }
