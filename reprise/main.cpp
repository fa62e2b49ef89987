// reprise: its arguments, then the script loaded whole and written out again.

#include <unistd.h>

#include "cli/arguments.h"
#include "cli/finish.h"
#include "cli/widened.h"
#include "cuekit/entry_reader.h"
#include "cuekit/input_stream.h"
#include "cuekit/output_stream.h"
#include "loaded_script.h"
#include "script_output.h"

namespace cuekit::reprise {
namespace {

constexpr program_info info = {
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

int run(int argc, char** argv) {
    const argument_list args = take_arguments(argc, argv, info);
    int32_t first_time = int_argument(args.text[0], "<time>");
    // Zero or a negative count writes no copies, though the input is still read to its end.
    int32_t copies = int_argument(args.text[1], "<num>");
    input_stream in(STDIN_FILENO);
    entry_reader reader(in);
    loaded_script script;
    // Loading must finish before any output: the shift and the period need the lowest and highest
    // time of all entries. A lone entry at 5 with arguments 1 and 2 has period 0 + 25, so its
    // copies land at 1 and 26.
    load_script(reader, script);
    output_stream out(widened(STDOUT_FILENO));
    write_copies(script, first_time, copies, out);
    // load_script returns nothing, so only the reader can tell a clean end from an entry that
    // failed to read; entries before such a failure have been passed to write_copies all the same.
    return finish(out, reader);
}

}  // namespace
}  // namespace cuekit::reprise

int main(int argc, char** argv) { return cuekit::reprise::run(argc, argv); }
