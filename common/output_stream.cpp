#include "cuekit/output_stream.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <pthread.h>
#include <semaphore>
#include <unistd.h>

#include "cuekit/diagnostics.h"

namespace cuekit {

namespace {

// Writes all n bytes, however many calls it takes; 0 or the errno of the
// first failed call.
int write_fully(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t written = ::write(fd, data, n);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        n -= static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace

// The writing thread and its hand-over. The stream holds the token "idle"
// while the thread waits, and gives it up with each buffer it hands over; the
// thread returns it when the buffer is written. The semaphores also make the
// buffer's bytes and the error visible to the other side.
struct output_stream::background {
    int fd;
    char* spare;  // the buffer the stream does not fill
    const char* data = nullptr;
    std::size_t size = 0;
    int error = 0;
    bool stop = false;
    std::binary_semaphore posted{0};
    std::binary_semaphore idle{1};
    pthread_t thread{};

    static void* run(void* self) {
        auto* b = static_cast<background*>(self);
        for (;;) {
            b->posted.acquire();
            if (b->stop) return nullptr;
            if (b->error == 0) b->error = write_fully(b->fd, b->data, b->size);
            b->idle.release();
        }
    }
};

output_stream::output_stream(int fd, std::size_t capacity) : fd_(fd) {
    begin_ = static_cast<char*>(std::malloc(capacity));
    if (begin_ == nullptr) die_out_of_memory();
    cursor_ = begin_;
    limit_ = begin_ + capacity;
}

output_stream::~output_stream() {
    if (background_ != nullptr) {
        background_->idle.acquire();
        background_->stop = true;
        background_->posted.release();
        pthread_join(background_->thread, nullptr);
        std::free(background_->spare);
        delete background_;
    }
    std::free(begin_);
}

bool output_stream::write_in_background() {
    if (background_ != nullptr) return true;
    char* spare = static_cast<char*>(std::malloc(capacity()));
    if (spare == nullptr) return false;
    auto* b = new (std::nothrow) background;
    if (b == nullptr) {
        std::free(spare);
        return false;
    }
    b->fd = fd_;
    b->spare = spare;
    if (pthread_create(&b->thread, nullptr, &background::run, b) != 0) {
        std::free(spare);
        delete b;
        return false;
    }
    background_ = b;
    return true;
}

// Waits until the thread has written what it was given, and takes over its error.
void output_stream::wait_for_background() {
    background_->idle.acquire();
    if (error_ == 0) error_ = background_->error;
}

// Gives the filled part of the buffer to the thread and goes on in the other one.
void output_stream::hand_over() {
    wait_for_background();
    std::size_t n = static_cast<std::size_t>(cursor_ - begin_);
    if (error_ != 0 || n == 0) {
        background_->idle.release();
    } else {
        background_->data = begin_;
        background_->size = n;
        background_->posted.release();
        std::size_t size = capacity();
        char* filled = begin_;
        begin_ = background_->spare;
        background_->spare = filled;
        limit_ = begin_ + size;
    }
    cursor_ = begin_;
}

bool output_stream::write_all(const char* data, std::size_t n) {
    if (error_ == 0) error_ = write_fully(fd_, data, n);
    return error_ == 0;
}

void output_stream::drain() {
    if (background_ != nullptr) {
        hand_over();
        return;
    }
    // After a failure the buffer only recycles: nothing more reaches the descriptor.
    if (error_ == 0) write_all(begin_, static_cast<std::size_t>(cursor_ - begin_));
    cursor_ = begin_;
}

void output_stream::write_slow(const char* data, std::size_t n) {
    drain();
    if (n >= capacity()) {
        // Straight to the descriptor, after what the thread still holds.
        if (background_ != nullptr) wait_for_background();
        write_all(data, n);
        if (background_ != nullptr) background_->idle.release();
        return;
    }
    std::memcpy(cursor_, data, n);
    cursor_ += n;
}

bool output_stream::flush() {
    drain();
    if (background_ != nullptr) {
        wait_for_background();
        background_->idle.release();
    }
    return error_ == 0;
}

}  // namespace cuekit
