#include "cuekit/input_stream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "io/diagnostics.h"

namespace cuekit {

input_stream::input_stream(int fd, std::size_t capacity) : fd_(fd), capacity_(capacity) {
    begin_ = static_cast<char*>(std::malloc(capacity + 1 + slack));
    if (begin_ == nullptr) die_out_of_memory();
    // Word loads may reach past the data into bytes never read into: give them a value.
    std::memset(begin_, 0, capacity + 1 + slack);
    cursor_ = begin_;
    end_ = begin_;
    *end_ = '\0';
}

input_stream::~input_stream() { std::free(begin_); }

void input_stream::compact() {
    if (cursor_ == begin_) return;
    if (hook_ != nullptr) hook_(hook_context_, begin_, cursor_);
    std::size_t kept = available();
    discarded_ += static_cast<std::uint64_t>(cursor_ - begin_);
    std::memmove(begin_, cursor_, kept);
    cursor_ = begin_;
    end_ = begin_ + kept;
    *end_ = '\0';
}

bool input_stream::fill_more() {
    if (at_end()) return false;
    // Moving the unread bytes down is free when there are none, and reading into
    // the whole buffer then saves a short read at its tail.
    if (cursor_ != begin_ && (cursor_ == end_ || end_ == begin_ + capacity_)) compact();
    if (end_ == begin_ + capacity_) return false;  // a full window and nowhere to put more
    for (;;) {
        ssize_t got = ::read(fd_, end_, static_cast<std::size_t>(begin_ + capacity_ - end_));
        if (got > 0) {
            end_ += got;
            *end_ = '\0';
            return true;
        }
        if (got == 0) {
            eof_ = true;
            return false;
        }
        if (errno == EINTR) continue;
        error_ = errno;
        return false;
    }
}

bool input_stream::fill(std::size_t n) {
    if (available() >= n) return true;
    if (at_end()) return false;
    if (static_cast<std::size_t>(begin_ + capacity_ - cursor_) < n) compact();
    while (available() < n) {
        if (!fill_more()) return available() >= n;
    }
    return true;
}

}  // namespace cuekit
