#pragma once

// Choosing the reader's byte scans by what the processor has.

#include <vector>

#include "cuekit/entry_reader.h"

namespace cuekit::detail {

// The widest variant the processor has.
scan_variant best_scan_variant();
// Every variant the processor has, narrowest first, for the tests.
std::vector<scan_variant> usable_scan_variants();

}  // namespace cuekit::detail
