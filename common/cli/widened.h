#pragma once

// Where a program sets up a stream over standard input or output.

#include "io/pipe_buffer.h"

namespace cuekit {

// Widens the pipe behind fd (io/pipe_buffer.h) and returns fd, for the one
// place a program opens its stream: output_stream out(widened(STDOUT_FILENO)).
inline int widened(int fd) {
    widen_pipe(fd);
    return fd;
}

}  // namespace cuekit
