#include <unistd.h>

#include "cuekit/arguments.h"
#include "cuekit/diagnostics.h"
#include "cuekit/entry_reader.h"
#include "cuekit/input_stream.h"
#include "cuekit/output_stream.h"
#include "loaded_script.h"
#include "cuekit/pipe_buffer.h"
#include "script_output.h"

namespace {

const cuekit::program_info info = {
    "reprise",
    "usage: reprise <time> <num>\n",
    "Reads a whole script from standard input and writes it <num> times, back to\n"
    "back.\n"
    "  <time>  time of the earliest entry in the first copy\n"
    "  <num>   number of copies; each starts one period after the one before\n"
    "The period is the script's highest time minus its lowest, plus 25.\n"
    "example: orbitgen 0 10 40 100 | reprise 1000 3\n",
    2,
    true,
};

}  // namespace

int main(int argc, char** argv) {
    const cuekit::argument_list args = cuekit::take_arguments(argc, argv, info);
    int32_t first_time = cuekit::int_argument(args.text[0], "<time>");
    int32_t copies = cuekit::int_argument(args.text[1], "<num>");

    cuekit::loaded_script script;
    cuekit::input_stream in(STDIN_FILENO);
    cuekit::entry_reader reader(in);
    cuekit::script_entry entry;
    cuekit::canonical_line line;
    cuekit::read_outcome outcome;
    while ((outcome = cuekit::read_entry_line(reader, entry, line)) != cuekit::read_outcome::failed) {
        if (outcome == cuekit::read_outcome::canonical) {
            script.add_line(entry, line);
        } else {
            script.add(entry);
        }
    }
    bool read_in_full = reader.clean_end();

    cuekit::output_stream out(STDOUT_FILENO);
    if (script.count() > 0 && copies > 0) cuekit::widen_pipe(STDOUT_FILENO);
    cuekit::write_copies(script, first_time, copies, out);
    bool written = cuekit::flush_or_report(out);
    if (!read_in_full) reader.report_failure();
    return read_in_full && written ? cuekit::exit_ok : cuekit::exit_failure;
}
