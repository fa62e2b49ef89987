/*
 * Holds the program's name, usage line and help text in one inline constant, so that the source
 * files including it share a single object, which the option parser hands to usage_error.
 */
#pragma once

#include "cli/arguments.h"

namespace cuekit::cueplot {

inline const cuekit::program_info info = {
    "cueplot",
    "usage: cueplot [--html] [--size WxH] [FILE...]\n",
    "Draws the scripts in the files (standard input when there are none, or for -)\n"
    "as one picture on standard output: the plane of x and y, and a timeline with a\n"
    "row per kind.\n"
    "  --html      an HTML page with a time control instead of an SVG image\n"
    "  --size WxH  the picture's size in pixels (default 960x540)\n"
    "example: orbitgen 0 10 0 1000 | cueplot > orbit.svg\n",
    0,     // file operands and options, read by its own parser
    true,
};

}  // namespace cuekit::cueplot
