#include "cuekit/output_stream.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

#include "io/descriptor_wait.h"
#include "io/diagnostics.h"

namespace cuekit {

output_stream::output_stream(int fd, std::size_t capacity) : fd_(fd) {
    begin_ = static_cast<char*>(std::malloc(capacity));
    if (begin_ == nullptr) die_out_of_memory();
    cursor_ = begin_;
    limit_ = begin_ + capacity;
}

output_stream::~output_stream() { std::free(begin_); }

bool output_stream::write_all(const char* data, std::size_t n) {
    while (n > 0 && error_ == 0) {
        ssize_t written = ::write(fd_, data, n);
        if (written < 0) {
            int error = errno;
            if (error == EINTR) continue;
            // Handed over in non-blocking mode: the reader has not kept up, and
            // waiting for it is poll's to do.
            if ((error == EAGAIN || error == EWOULDBLOCK) && wait_until_ready(fd_, POLLOUT)) continue;
            error_ = error;
        } else {
            data += written;
            n -= static_cast<std::size_t>(written);
        }
    }
    return error_ == 0;
}

void output_stream::drain() {
    // After a failure the buffer only recycles: nothing more reaches the descriptor.
    if (error_ == 0) write_all(begin_, static_cast<std::size_t>(cursor_ - begin_));
    cursor_ = begin_;
}

void output_stream::write_slow(const char* data, std::size_t n) {
    drain();
    if (n >= capacity()) {
        write_all(data, n);
        return;
    }
    std::memcpy(cursor_, data, n);
    cursor_ += n;
}

bool output_stream::flush() {
    drain();
    return error_ == 0;
}

}  // namespace cuekit
