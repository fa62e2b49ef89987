#pragma once

// reprise's copies of the loaded script, each with its times moved.

#include <cstdint>

#include "cuekit/output_stream.h"
#include "loaded_script.h"

namespace cuekit::reprise {

// Writes the script `copies` times back to back (none when copies is 0 or
// negative). Times are moved so that the lowest becomes first_time, and each
// copy lies one period (highest minus lowest time plus 25) after the one
// before; all of it wraps around in 32 bits. Stops early once a write fails.
void write_copies(const loaded_script& script, int32_t first_time, int32_t copies, output_stream& out);

}  // namespace cuekit::reprise
