#pragma once

// Choosing the reader's byte scans by what the processor has.
//
// cuekit targets x86-64 only: SSE2 is its baseline, so the SSE2 kernels need
// no test of the processor, and the word scans assume little-endian loads.
#if !defined(__x86_64__)
#error "cuekit targets x86-64 only"
#endif

#include <vector>

#include "cuekit/entry_reader.h"

namespace cuekit::detail {

// The widest variant the processor has.
scan_variant best_scan_variant();
// Every variant the processor has, narrowest first, for the tests.
std::vector<scan_variant> usable_scan_variants();

}  // namespace cuekit::detail
