#pragma once

namespace cuekit {

// Whether a read from fd may have to wait for a writer: true for pipes,
// terminals and sockets, false for regular files and block devices, whose
// next bytes are always at hand (or their end is).
bool reads_may_wait(int fd);

// Whether a read from fd would return at once (with bytes, the end of the
// input or an error) rather than wait; asks poll without waiting.
bool input_at_hand(int fd);

// Waits until fd is ready for the events (POLLIN, POLLOUT), or reports an
// error or hang-up, which the next read or write then meets. This is how a
// descriptor handed over in non-blocking mode is waited on. False only when
// poll itself fails.
bool wait_until_ready(int fd, short events);

}  // namespace cuekit
