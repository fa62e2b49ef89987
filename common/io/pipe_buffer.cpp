/*
 * Raises a pipe's capacity through fcntl, never shrinking one that is already larger.
 */
#include "io/pipe_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace cuekit {

namespace {
// The default limit of /proc/sys/fs/pipe-max-size.
constexpr int wanted_pipe_size = 1 << 20;
}  // namespace

void widen_pipe(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
    int current = fcntl(fd, F_GETPIPE_SZ);
    // A failed query gives -1, which would otherwise pass for a small size.
    if (current >= 0 && current < wanted_pipe_size) (void)fcntl(fd, F_SETPIPE_SZ, wanted_pipe_size);
}

}  // namespace cuekit
