// The streams' buffers as their callers see them, whatever the moves that keep
// every read and write on a page boundary: the window always holds the
// stream's next bytes, the discard hook sees each byte once and in order, and
// what is written comes out whole.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

#include "cuekit/input_stream.h"
#include "cuekit/output_stream.h"

namespace {

using cuekit::input_stream;
using cuekit::output_stream;

std::string random_text(std::mt19937_64& random, std::size_t size) {
    std::string text(size, ' ');
    for (char& c : text) c = static_cast<char>('a' + random() % 26);
    return text;
}

int memfd_holding(const std::string& text) {
    int fd = memfd_create("stream", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
    lseek(fd, 0, SEEK_SET);
    return fd;
}

struct discarded {
    std::string bytes;
    static void take(void* self, const char* begin, const char* end) {
        static_cast<discarded*>(self)->bytes.append(begin, end);
    }
};

// Consumes the stream in random steps, refilling in every way there is.
void expect_window_follows_stream(int fd, const std::string& text, std::size_t capacity, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    input_stream in(fd, capacity);
    discarded gone;
    in.on_discard(&discarded::take, &gone);
    std::string how = "capacity " + std::to_string(capacity);
    for (;;) {
        int way = static_cast<int>(random() % 3);
        std::size_t n = 1 + random() % capacity;
        if (way == 0) {
            if (in.fill(n)) {
                ASSERT_GE(in.available(), n) << how;
            } else if (in.at_end()) {
                ASSERT_EQ(in.available(), text.size() - in.offset_of(in.data())) << how;
            } else {
                // Short of the end only from a pipe, with what has come.
                ASSERT_NE(in.available(), 0u) << how;
            }
        } else if (way == 1) {
            in.fill_more();
        } else {
            in.fill_at_hand();
        }
        std::uint64_t at = in.offset_of(in.data());
        ASSERT_LE(in.available(), capacity) << how;
        ASSERT_EQ(std::string(in.data(), in.available()), text.substr(at, in.available())) << how << " at " << at;
        ASSERT_EQ(in.data()[in.available()], '\0') << how;
        if (in.available() == 0 && in.at_end()) break;
        in.consume(random() % (in.available() + 1));
    }
    EXPECT_EQ(in.offset_of(in.data()), text.size());
    EXPECT_EQ(in.error(), 0);
    // All but the bytes still in the buffer when it ended have been discarded, in order.
    EXPECT_EQ(gone.bytes, text.substr(0, gone.bytes.size())) << how;
}

TEST(InputStream, TheWindowHoldsTheNextBytesOfAFileAndOfAPipe) {
    std::mt19937_64 random(11);
    std::string text = random_text(random, 300 * 1024 + 1234);
    // Up to a quarter MiB: more unread bytes than are moved before a read.
    for (std::size_t capacity : {1, 7, 4095, 4096, 4097, 10000, 65536, 1 << 18}) {
        int fd = memfd_holding(text);
        expect_window_follows_stream(fd, text, capacity, capacity);
        close(fd);

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::thread writer([&, out = fds[1]] {
            std::mt19937_64 sizes(capacity);
            for (std::size_t at = 0; at < text.size();) {
                std::size_t n = std::min<std::size_t>(1 + sizes() % 9000, text.size() - at);
                if (::write(out, text.data() + at, n) != static_cast<ssize_t>(n)) break;
                at += n;
            }
            close(out);
        });
        expect_window_follows_stream(fds[0], text, capacity, capacity + 1);
        writer.join();
        close(fds[0]);
    }
}

TEST(OutputStream, WritesWhatItIsGivenInAnyPieces) {
    std::mt19937_64 random(12);
    for (std::size_t capacity : {1, 100, 4096, 5000, 3 * 4096 + 1}) {
        int fd = memfd_create("out", MFD_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::string want;
        {
            output_stream out(fd, capacity);
            for (int k = 0; k < 2000; ++k) {
                if (random() % 2 == 0) {
                    // Formatted in place, as the filters do.
                    std::size_t n = random() % (capacity + 1);
                    std::string piece = random_text(random, n);
                    char* p = out.reserve(n);
                    std::memcpy(p, piece.data(), n);
                    out.commit(p + n);
                    want += piece;
                } else {
                    std::string piece = random_text(random, random() % (3 * capacity + 2));
                    out.write(piece.data(), piece.size());
                    want += piece;
                }
                if (random() % 50 == 0) {
                    ASSERT_TRUE(out.flush());
                }
            }
            ASSERT_TRUE(out.flush());
        }
        std::string got(want.size() + 1, '\0');
        ASSERT_EQ(pread(fd, got.data(), got.size(), 0), static_cast<ssize_t>(want.size()));
        got.resize(want.size());
        EXPECT_TRUE(got == want) << "capacity " << capacity;
        close(fd);
    }
}

}  // namespace
