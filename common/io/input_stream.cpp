#include "cuekit/input_stream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "io/descriptor_wait.h"
#include "io/diagnostics.h"

namespace cuekit {

input_stream::input_stream(int fd, std::size_t capacity) : fd_(fd), may_wait_(reads_may_wait(fd)), capacity_(capacity) {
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

// Room after the data for the next read; false when the window is full.
bool input_stream::make_room() {
    // Moving the unread bytes down is free when there are none, and reading into
    // the whole buffer then saves a short read at its tail.
    if (cursor_ != begin_ && (cursor_ == end_ || end_ == begin_ + capacity_)) compact();
    return end_ != begin_ + capacity_;
}

bool input_stream::before_waiting() {
    if (wait_hook_ == nullptr || wait_hook_(wait_context_)) return true;
    eof_ = true;
    return false;
}

// One read into the room after the data. When nothing has come it waits only
// if told to, and first lets the caller pass on what it holds.
bool input_stream::read_more(bool wait) {
    bool told = false;  // whether the wait hook has been called for this read
    if (may_wait_ && !input_at_hand(fd_)) {
        dry_ = true;
        if (!wait || !before_waiting()) return false;
        told = true;
    }
    for (;;) {
        ssize_t got = ::read(fd_, end_, static_cast<std::size_t>(begin_ + capacity_ - end_));
        if (got > 0) {
            end_ += got;
            *end_ = '\0';
            dry_ = false;
            return true;
        }
        if (got == 0) {
            eof_ = true;
            return false;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Handed over in non-blocking mode: nothing has come, and waiting
            // is poll's to do.
            dry_ = true;
            if (!wait) return false;
            if (!told && !before_waiting()) return false;
            told = true;
            if (wait_until_ready(fd_, POLLIN)) continue;
            errno = EAGAIN;
        }
        error_ = errno;
        return false;
    }
}

bool input_stream::fill_more() {
    if (at_end() || !make_room()) return false;
    return read_more(true);
}

bool input_stream::fill_at_hand() {
    if (at_end() || !make_room()) return false;
    return read_more(false);
}

bool input_stream::fill(std::size_t n) {
    if (available() >= n) return true;
    if (at_end()) return false;
    // What has come is the caller's to take before a read that would wait.
    if (dry_ && available() != 0) return false;
    if (static_cast<std::size_t>(begin_ + capacity_ - cursor_) < n) compact();
    while (available() < n) {
        if (!make_room() || !read_more(available() == 0)) return available() >= n;
    }
    return true;
}

}  // namespace cuekit
