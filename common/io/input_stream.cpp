#include "cuekit/input_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "io/descriptor_wait.h"
#include "io/diagnostics.h"

namespace cuekit {

namespace {

std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

// Moving the unread bytes to a page boundary can leave up to a page unused
// before them: the buffer has a page more than the capacity, so that a full
// window always fits after them.
input_stream::input_stream(int fd, std::size_t capacity) : fd_(fd), may_wait_(reads_may_wait(fd)), capacity_(capacity) {
    std::size_t reads = round_up(capacity, page) + page;
    std::size_t size = round_up(reads + 1 + slack, page);
    buffer_ = static_cast<char*>(std::aligned_alloc(page, size));
    if (buffer_ == nullptr) die_out_of_memory();
    // Word loads may reach past the data into bytes never read into: give them a value.
    std::memset(buffer_, 0, size);
    buffer_end_ = buffer_ + reads;
    begin_ = buffer_;
    cursor_ = buffer_;
    end_ = buffer_;
    *end_ = '\0';
}

input_stream::~input_stream() { std::free(buffer_); }

// More unread bytes than this are read after where they lie, not moved before
// each read: a caller asking fill for far more than the reader's window, from a
// pipe that brings a little at a time, would otherwise move them again and again.
constexpr std::size_t most_moved = 16 * input_stream::page;

// Moves the unread bytes so that they end at the first page boundary that
// leaves room for them, where the next read lands, and returns how many bytes
// that read may ask for: up to a full window, whole pages where it can (a file
// then stays read from page boundaries); 0 when the window is full. Moving
// them is free when there are none, and costs no more than the few KiB of a
// cut entry between the reader's refills.
std::size_t input_stream::make_room() {
    std::size_t kept = available();
    if (kept >= capacity_) return 0;
    char* read_at = buffer_ + round_up(kept, page);
    if (end_ != read_at && (kept <= most_moved || buffer_end_ - end_ < static_cast<std::ptrdiff_t>(page))) {
        if (hook_ != nullptr && cursor_ != begin_) hook_(hook_context_, begin_, cursor_);
        discarded_ += static_cast<std::uint64_t>(cursor_ - begin_);
        begin_ = read_at - kept;
        std::memmove(begin_, cursor_, kept);
        cursor_ = begin_;
        end_ = read_at;
        *end_ = '\0';
    }
    std::size_t room = std::min(static_cast<std::size_t>(buffer_end_ - end_), capacity_ - kept);
    return room >= page ? room / page * page : room;
}

bool input_stream::before_waiting() {
    if (wait_hook_ == nullptr || wait_hook_(wait_context_)) return true;
    eof_ = true;
    return false;
}

// One read into the room after the data. When nothing has come it waits only
// if told to, and first lets the caller pass on what it holds.
bool input_stream::read_more(std::size_t room, bool wait) {
    bool told = false;  // whether the wait hook has been called for this read
    // Without a hook there is nothing to pass on before waiting, so the read
    // waits for a full block, as a reader that holds everything to the end wants.
    if (may_wait_ && wait_hook_ != nullptr && !input_at_hand(fd_)) {
        dry_ = true;
        if (!wait || !before_waiting()) return false;
        told = true;
    }
    for (;;) {
        ssize_t got = ::read(fd_, end_, room);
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
    if (at_end()) return false;
    std::size_t room = make_room();
    return room != 0 && read_more(room, true);
}

bool input_stream::fill_at_hand() {
    if (at_end()) return false;
    std::size_t room = make_room();
    return room != 0 && read_more(room, false);
}

bool input_stream::fill(std::size_t n) {
    if (available() >= n) return true;
    if (at_end()) return false;
    // What has come is the caller's to take before a read that would wait.
    if (dry_ && available() != 0) return false;
    while (available() < n) {
        std::size_t room = make_room();
        if (room == 0 || !read_more(room, available() == 0)) return available() >= n;
    }
    return true;
}

}  // namespace cuekit
