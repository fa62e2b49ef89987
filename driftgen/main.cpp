// driftgen: its arguments, the one check they need, and the run.

#include <unistd.h>

#include "cli/arguments.h"
#include "cli/finish.h"
#include "cli/widened.h"
#include "cuekit/output_stream.h"
#include "drift_entries.h"
#include "io/diagnostics.h"

namespace cuekit::driftgen {
namespace {

// Turns six command-line arguments into a drift_settings, refuses a step that cannot reach the
// end, then has write_drift_entries fill a stream on standard output, whose outcome becomes the
// exit status.
constexpr program_info info = {
    "driftgen",
    "usage: driftgen <t> <d> <start> <len> <zx> <zy>\n",
    "Writes entries of kind 6 to 8 at the point (0, 0), one for each time from\n"
    "<start> in steps of <t> while the time is below <len>, with angle, zx and zy\n"
    "jittered.\n"
    "  <t>      step between the times of successive entries, above 0\n"
    "  <d>      the d value of every entry\n"
    "  <start>  the time of the first entry\n"
    "  <len>    the end of the time range, exclusive: every entry's time is below it\n"
    "  <zx>     the centre of zx: each zx lies within 0.04 of it\n"
    "  <zy>     the centre of zy: each zy lies within 0.04 of it\n"
    "example: driftgen 100 40 0 350 0.3 0.3   (four entries: times 0, 100, 200, 300)\n",
    6,
    false,
};

int run(int argc, char** argv) {
    const argument_list args = take_arguments(argc, argv, info);
    // Filled by position, so this order must match the fields of drift_settings; swapping two
    // integers would still compile.
    const drift_settings settings = {
        int_argument(args.text[0], "<t>"),
        int_argument(args.text[1], "<d>"),
        int_argument(args.text[2], "<start>"),
        int_argument(args.text[3], "<len>"),
        real_argument(args.text[4], "<zx>"),
        real_argument(args.text[5], "<zy>"),
    };
    // Must come before the run, which divides by t to count its entries. A step of 0 with start 5
    // and len 5 passes, since write_drift_entries then returns before dividing.
    if (never_ends(settings)) {
        print_message("<t> must be above 0 when <start> is below <len> (got <t> %d)", settings.t);
        return exit_usage;
    }
    output_stream out(widened(STDOUT_FILENO));
    write_drift_entries(out, settings);
    // write_drift_entries returns nothing, so a failed write is known only from the error the
    // stream keeps.
    return finish(out);
}

}  // namespace
}  // namespace cuekit::driftgen

int main(int argc, char** argv) { return cuekit::driftgen::run(argc, argv); }
