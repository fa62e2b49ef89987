#pragma once

#include <cstdint>

#include "cuekit/input_stream.h"
#include "problem_report.h"

namespace cuekit::cuecheck {

// Reads the script in the stream by the reading rules of every program of the
// suite and reports to `report` each entry that does not read (resuming at the
// start of the next line) and each one that reads but not in the form the
// programs write. Returns the number of entries read in full.
std::uint64_t check_script(input_stream& in, problem_report& report);

}  // namespace cuekit::cuecheck
