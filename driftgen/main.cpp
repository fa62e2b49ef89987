#include <unistd.h>

#include "cuekit/arguments.h"
#include "cuekit/diagnostics.h"
#include "cuekit/output_stream.h"
#include "cuekit/pipe_buffer.h"
#include "drift_entries.h"

namespace {

const cuekit::program_info info = {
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

}  // namespace

int main(int argc, char** argv) {
    const cuekit::argument_list args = cuekit::take_arguments(argc, argv, info);

    drift_settings settings;
    settings.t = cuekit::int_argument(args.text[0], "<t>");
    settings.d = cuekit::int_argument(args.text[1], "<d>");
    settings.start = cuekit::int_argument(args.text[2], "<start>");
    settings.len = cuekit::int_argument(args.text[3], "<len>");
    settings.zx = cuekit::real_argument(args.text[4], "<zx>");
    settings.zy = cuekit::real_argument(args.text[5], "<zy>");

    if (settings.start >= settings.len) return cuekit::exit_ok;
    // Otherwise a step of 0 or below would never reach <len>.
    if (settings.t <= 0) {
        cuekit::print_message("<t> must be above 0 when <start> is below <len>: %s", args.text[0]);
        return cuekit::exit_usage;
    }

    cuekit::output_stream out(STDOUT_FILENO);
    cuekit::widen_pipe(STDOUT_FILENO);
    write_drift_entries(out, settings);
    return cuekit::flush_or_report(out) ? cuekit::exit_ok : cuekit::exit_failure;
}
