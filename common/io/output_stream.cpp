#include "cuekit/output_stream.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

#include "io/descriptor_wait.h"
#include "io/diagnostics.h"

namespace cuekit {

namespace {

std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

output_stream::output_stream(int fd, std::size_t capacity) : fd_(fd), capacity_(capacity) {
    begin_ = static_cast<char*>(std::aligned_alloc(page, round_up(capacity, page)));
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

// Makes room for `wanted` bytes. It writes out the whole pages of the buffer
// and moves the rest, less than a page, to its start, unless the room would
// then still be too small: every write starts at a page boundary and, in a
// buffer of many pages, is of whole pages but for a flush, so that a file
// written from its start is written page by page.
void output_stream::drain(std::size_t wanted) {
    std::size_t used = static_cast<std::size_t>(cursor_ - begin_);
    std::size_t pages = used / page * page;
    if (capacity_ - (used - pages) < wanted) pages = used;
    // After a failure the buffer only recycles: nothing more reaches the descriptor.
    if (error_ == 0) write_all(begin_, pages);
    if (error_ != 0) {
        cursor_ = begin_;
        return;
    }
    std::memmove(begin_, begin_ + pages, used - pages);
    cursor_ = begin_ + (used - pages);
}

// Through the buffer, however long: what reaches write() starts at a page boundary.
void output_stream::write_slow(const char* data, std::size_t n) {
    for (;;) {
        std::size_t room = static_cast<std::size_t>(limit_ - cursor_);
        std::size_t part = n < room ? n : room;
        std::memcpy(cursor_, data, part);
        cursor_ += part;
        data += part;
        n -= part;
        if (n == 0) return;
        drain(1);
    }
}

bool output_stream::flush() {
    if (error_ == 0) write_all(begin_, static_cast<std::size_t>(cursor_ - begin_));
    cursor_ = begin_;
    return error_ == 0;
}

}  // namespace cuekit
