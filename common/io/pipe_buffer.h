#pragma once

namespace cuekit {

// When fd is a pipe, asks the kernel for a 1 MiB pipe buffer, the most an
// unprivileged process may set by default. A pipe holds 64 KiB unless told
// otherwise, so a stream of a few GB costs tens of thousands of wake-ups of each
// side; a pipe that holds a whole stream buffer makes a pipeline several times
// faster. Where the kernel declines, the pipe stays as it was: the bytes that
// pass through are the same either way.
void widen_pipe(int fd);

}  // namespace cuekit
