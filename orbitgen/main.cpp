#include <unistd.h>

#include "cuekit/arguments.h"
#include "cuekit/diagnostics.h"
#include "cuekit/output_stream.h"
#include "cuekit/pipe_buffer.h"
#include "orbit.h"

namespace {

constexpr cuekit::program_info info = {
    "orbitgen",
    "usage: orbitgen <start> <t> <d> <len>\n",
    "Writes entries on a circle of radius 50 that turns once every 25 steps, with\n"
    "random jitter.\n"
    "  <start>  time of the first step\n"
    "  <t>      time from one step to the next (above 0 unless <len> is 0 or below)\n"
    "  <d>      value of the d field of every entry\n"
    "  <len>    steps are taken while the time elapsed since <start> is below <len>\n"
    "example: orbitgen 500 50 7 300    (6 steps from time 500, 10 entries, d 7)\n",
    4,
    false,
};

}  // namespace

int main(int argc, char** argv) {
    const cuekit::argument_list args = cuekit::take_arguments(argc, argv, info);
    const cuekit::orbit_settings settings = {
        cuekit::int_argument(args.text[0], "<start>"),
        cuekit::int_argument(args.text[1], "<t>"),
        cuekit::int_argument(args.text[2], "<d>"),
        cuekit::int_argument(args.text[3], "<len>"),
    };
    if (cuekit::orbit_never_ends(settings)) {
        cuekit::print_message("<t> must be above 0 when <len> is above 0 (got <t> %d)", settings.t);
        return cuekit::exit_usage;
    }

    cuekit::output_stream out(STDOUT_FILENO);
    if (settings.len > 0) cuekit::widen_pipe(STDOUT_FILENO);
    cuekit::write_orbit(settings, out);
    return cuekit::flush_or_report(out) ? cuekit::exit_ok : cuekit::exit_failure;
}
