#pragma once

#include "cuekit/output_stream.h"
#include "drift_settings.h"

// Writes one entry per time from start, in steps of t, while the time is below
// len (so the time never passes the top of the 32-bit range). Stops early once
// a write has failed; the stream keeps the error.
void write_drift_entries(cuekit::output_stream& out, const drift_settings& settings);
