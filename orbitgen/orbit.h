#pragma once

// orbitgen's settings, the check that a run ends, and the run.

#include <cstdint>

#include "cuekit/output_stream.h"

namespace cuekit::orbitgen {

// The settings of one orbit run, as given on the command line.
struct orbit_settings {
    int32_t start;  // time of step 0
    int32_t t;      // time added to elapsed after each step
    int32_t d;      // copied into every entry
    int32_t len;    // steps run while elapsed is below it
};

// A run whose elapsed time can never reach <len>.
inline bool never_ends(const orbit_settings& s) { return s.t <= 0 && s.len > 0; }

// Writes the entry lines of every step to out, stopping early once out has failed.
// Step n places arm 0 on the circle at the angle (2n)pi/25; arms 1 and 2 join, a
// third and two thirds of a turn behind, once elapsed passes 100 and 200. Each
// line draws four rand() values: zy, zx, angle, kind. The run also ends where
// elapsed plus <t> would leave the 32-bit range, since elapsed never wraps.
void write_orbit(const orbit_settings& settings, output_stream& out);

}  // namespace cuekit::orbitgen
