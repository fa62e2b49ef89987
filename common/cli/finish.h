#pragma once

// How every program ends: its output flushed first, then what failed said on
// standard error, one line each, and the exit status.

#include "cuekit/entry_reader.h"
#include "cuekit/output_stream.h"

namespace cuekit {

// Flushes out and returns exit_ok, or, when any write of it failed, says
// "write error: <reason>" and returns exit_failure. For a program that reads
// no script, and for one that stopped reading because its output failed.
int finish(output_stream& out);

// The same once the reader's last read has failed, which is how every
// reading loop ends. Then, unless the input ended cleanly, the reader's own
// message follows the output's and the status is exit_failure. Output first,
// so that the lines written before a bad entry reach their reader ahead of
// the message about it.
int finish(output_stream& out, const entry_reader& reader);

}  // namespace cuekit
