#pragma once

#include <cstddef>
#include <cstdint>

namespace cuekit {

// A buffered reader over a file descriptor that lets parsers work in place.
// The unread bytes are [data(), data() + available()); one byte past them is
// always readable and holds '\0', so a scanner may stop on it without a bounds
// test, then check whether it reached the end of the window. Past that byte
// another `slack` bytes are readable (of no particular value), so that a
// scanner may load whole words that start within the window.
//
// Every read() lands at a page boundary: the unread bytes are moved to just
// before one first (unless there are more than 64 KiB of them, which only a
// caller of fill with a far larger n than the reader's keeps). The kernel copies from a file's pages, or a pipe's, several
// times faster into a buffer at the same offset in its page than into one a few
// bytes past it (docs/design.md, "The streams").
class input_stream {
public:
    static constexpr std::size_t slack = 64;
    static constexpr std::size_t page = 4096;

    explicit input_stream(int fd, std::size_t capacity = std::size_t{1} << 20);
    ~input_stream();
    input_stream(const input_stream&) = delete;
    input_stream& operator=(const input_stream&) = delete;

    const char* data() const { return cursor_; }
    std::size_t available() const { return static_cast<std::size_t>(end_ - cursor_); }
    void consume(std::size_t n) { cursor_ += n; }
    // Moves the cursor to p, which must lie within the window.
    void consume_to(const char* p) { cursor_ = p; }

    // Tries to make at least n bytes available (n at most the capacity), moving
    // the unread bytes down the buffer and reading until there are n
    // or the input ends. Returns whether n bytes are available. Pointers into the
    // window are invalid afterwards.
    // From a pipe, terminal or socket it stops short, with fewer than n, when
    // some bytes are available and the next read would wait: the caller takes
    // what has come first, so that an input that stays open is passed on as it
    // comes. It waits only when no byte is available.
    bool fill(std::size_t n);
    // Reads more after the bytes already available, whatever their count,
    // waiting for them if need be; false when nothing more came (end of input or
    // a read error). Pointers into the window are invalid afterwards.
    bool fill_more();
    // The same, but only what has already come: false, without waiting, when a
    // read would wait.
    bool fill_at_hand();

    // Called before a read that would wait, so that a caller can first pass on
    // what it holds (a filter flushes its output). Returning false ends the
    // input there, as if it had ended: the caller has no use for more.
    using wait_hook = bool (*)(void* context);
    void on_wait(wait_hook hook, void* context) { wait_hook_ = hook; wait_context_ = context; }

    // True once read() has returned 0 or failed.
    bool at_end() const { return eof_ || error_ != 0; }
    // errno value of the read error that ended the input, 0 if none.
    int error() const { return error_; }
    std::size_t capacity() const { return capacity_; }
    // The offset of p in the stream, for locating positions.
    std::uint64_t offset_of(const char* p) const { return discarded_ + static_cast<std::uint64_t>(p - begin_); }

    // Called with each run of bytes about to leave the buffer, so that a caller
    // can count lines in them before they are gone.
    using discard_hook = void (*)(void* context, const char* begin, const char* end);
    void on_discard(discard_hook hook, void* context) { hook_ = hook; hook_context_ = context; }

private:
    std::size_t make_room();
    bool read_more(std::size_t room, bool wait);
    bool before_waiting();

    int fd_;
    int error_ = 0;
    bool eof_ = false;
    bool may_wait_;     // a pipe, terminal or socket, not a file
    bool dry_ = false;  // the last look found nothing at hand, and nothing was read since
    std::size_t capacity_;
    char* buffer_;       // page-aligned
    char* buffer_end_;   // where reads stop; the '\0' and the slack follow
    char* begin_;        // the first byte still in the buffer, read or not
    const char* cursor_;
    char* end_;
    std::uint64_t discarded_ = 0;  // bytes of the stream before begin_
    discard_hook hook_ = nullptr;
    void* hook_context_ = nullptr;
    wait_hook wait_hook_ = nullptr;
    void* wait_context_ = nullptr;
};

}  // namespace cuekit
