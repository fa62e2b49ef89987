#pragma once

namespace cuekit {

// When fd is a pipe, asks the kernel for a larger pipe buffer (up to what an
// unprivileged process may set). A long run is bound by moving its output
// through the pipe, and with the default 64 KiB every few dozen lines cost a
// wake-up of each side; a larger buffer lets both run longer between them.
// Where the kernel declines, the pipe stays as it was: the output is the same.
void widen_output_pipe(int fd);

}  // namespace cuekit
