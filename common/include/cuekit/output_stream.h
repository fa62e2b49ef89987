#pragma once

#include <cstddef>
#include <cstring>

namespace cuekit {

// A buffered writer over a file descriptor. Callers format straight into the
// buffer: reserve() room, write at the returned pointer, commit() the new end.
// The first write error is kept (errno value) and every later write is dropped,
// so a loop can test failed() when convenient and stop.
//
// Every write() starts at a page boundary of the buffer, for the reason the
// input_stream's reads land on one (docs/design.md, "The streams").
class output_stream {
public:
    static constexpr std::size_t page = 4096;

    explicit output_stream(int fd, std::size_t capacity = std::size_t{1} << 20);
    ~output_stream();
    output_stream(const output_stream&) = delete;
    output_stream& operator=(const output_stream&) = delete;

    // Room for at least n bytes (n at most the capacity); flushes when needed.
    char* reserve(std::size_t n) {
        if (static_cast<std::size_t>(limit_ - cursor_) < n) drain(n);
        return cursor_;
    }
    void commit(char* end) { cursor_ = end; }

    void write(const char* data, std::size_t n) {
        if (static_cast<std::size_t>(limit_ - cursor_) >= n) {
            std::memcpy(cursor_, data, n);
            cursor_ += n;
        } else {
            write_slow(data, n);
        }
    }

    // Writes out everything buffered; false once any write has failed.
    bool flush();
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }
    std::size_t capacity() const { return capacity_; }

private:
    void drain(std::size_t wanted);
    void write_slow(const char* data, std::size_t n);
    bool write_all(const char* data, std::size_t n);

    int fd_;
    int error_ = 0;
    std::size_t capacity_;
    char* begin_;  // page-aligned
    char* cursor_;
    char* limit_;
};

}  // namespace cuekit
