#pragma once

#include "cuekit/entry_reader.h"
#include "script_figures.h"

namespace cuekit::cuestats {

// Reads entries until the reader fails (its end, a bad entry or a read
// error) and adds each to the figures.
void gather_figures(entry_reader& reader, script_figures& figures);

}  // namespace cuekit::cuestats
