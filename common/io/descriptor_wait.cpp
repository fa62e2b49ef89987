/*
 * Classifies descriptors by file type and asks poll about readiness, repeating a poll that a
 * signal interrupted.
 */
#include "io/descriptor_wait.h"

#include <cerrno>
#include <poll.h>
#include <sys/stat.h>

namespace cuekit {

bool reads_may_wait(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0) return true;
    return !S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode);
}

bool input_at_hand(int fd) {
    pollfd p = {fd, POLLIN, 0};
    int ready;
    while ((ready = poll(&p, 1, 0)) < 0 && errno == EINTR) {
    }
    // Where poll cannot tell, the read itself will.
    return ready != 0;
}

bool wait_until_ready(int fd, short events) {
    pollfd p = {fd, events, 0};
    int ready;
    while ((ready = poll(&p, 1, -1)) < 0 && errno == EINTR) {
    }
    // With an infinite timeout poll does not return 0, so a result that isn't positive is a
    // failure other than EINTR.
    return ready > 0;
}

}  // namespace cuekit
