#pragma once

#include <vector>

#include "entry_collector.h"

namespace cuekit::cueplot {

// Reads the scripts named (standard input for "-", or when there are none)
// one after another into the collector. Reading stops at the first file that
// cannot be opened or read and at the first entry that does not read in full,
// with one message on standard error; the collector then holds the entries
// before it. Returns the exit status so far: 0, or 1 after such a stop.
int read_scripts(const std::vector<const char*>& files, entry_collector& entries);

}  // namespace cuekit::cueplot
