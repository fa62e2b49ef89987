#pragma once

// driftgen's run: the entries its settings make.

#include "cuekit/output_stream.h"
#include "drift_settings.h"

namespace cuekit::driftgen {

// Writes one entry per time from start, in steps of t, while the time is below
// len (so the time never passes the top of the 32-bit range); nothing when
// start is not below len. Stops early once a write has failed; the stream
// keeps the error.
void write_drift_entries(output_stream& out, const drift_settings& settings);

}  // namespace cuekit::driftgen
