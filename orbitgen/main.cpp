// orbitgen: its arguments, the one check they need, and the run.

#include <unistd.h>

#include "cli/arguments.h"
#include "cli/finish.h"
#include "cli/widened.h"
#include "cuekit/output_stream.h"
#include "io/diagnostics.h"
#include "orbit.h"

namespace cuekit::orbitgen {
namespace {

// The example's 10 entries: arm 0 draws in all six steps (elapsed 0 to 250), arm 1 at 150, 200 and
// 250, arm 2 at 250 alone, as elapsed must exceed 100 and 200.
constexpr program_info info = {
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

int run(int argc, char** argv) {
    const argument_list args = take_arguments(argc, argv, info);
    // Filled by position, so this order must match the fields of orbit_settings.
    const orbit_settings settings = {
        int_argument(args.text[0], "<start>"),
        int_argument(args.text[1], "<t>"),
        int_argument(args.text[2], "<d>"),
        int_argument(args.text[3], "<len>"),
    };
    // Elapsed starts at 0, so a <t> of 0 would repeat the first step forever; with <len> 0 or
    // below no step runs and any <t> passes.
    if (never_ends(settings)) {
        print_message("<t> must be above 0 when <len> is above 0 (got <t> %d)", settings.t);
        return exit_usage;
    }
    output_stream out(widened(STDOUT_FILENO));
    write_orbit(settings, out);
    // write_orbit returns nothing and just stops early when out fails, so the exit status comes
    // from here.
    return finish(out);
}

}  // namespace
}  // namespace cuekit::orbitgen

int main(int argc, char** argv) { return cuekit::orbitgen::run(argc, argv); }
