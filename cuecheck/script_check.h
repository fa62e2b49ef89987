#pragma once

#include <cstdint>

#include "cuekit/input_stream.h"
#include "kernels/dispatch.h"
#include "problem_report.h"

namespace cuekit::cuecheck {

// Reads the script in the stream by the reading rules of every program of the
// suite and reports to `report` each entry that does not read (resuming at the
// start of the next line) and each one that reads but not in the form the
// programs write. Returns the number of entries read in full.
//
// Entries that the reader's split takes go many at a time where none of their
// warnings is shown; check_ways::careful_only reads every entry field by field
// instead, the plain way that the tests hold the other to. The reader's
// kernels are the active ones, or for the tests the table given.
enum class check_ways { all, careful_only };
std::uint64_t check_script(input_stream& in, problem_report& report, check_ways ways = check_ways::all);
std::uint64_t check_script(input_stream& in, problem_report& report, check_ways ways,
                           const detail::kernel_set& kernels);

}  // namespace cuekit::cuecheck
