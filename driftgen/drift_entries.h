#pragma once

#include "cuekit/output_stream.h"
#include "drift_settings.h"

// Writes one entry per time from start, in steps of t, while the time is below
// len; the run also ends where the next time would leave the 32-bit range.
// Stops early at the first failed write (the stream keeps the error).
void write_drift_entries(cuekit::output_stream& out, const drift_settings& settings);
