#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>

#include "check_cursor.h"
#include "cuekit/input_stream.h"
#include "written_form.h"

namespace {

// The tokens go through a pipe into a stream, as a file's bytes would, with
// blanks after them: the quick scans want room in the window.
struct piped_text {
    explicit piped_text(const std::string& text) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fds[1]);
        fd = fds[0];
    }
    ~piped_text() { close(fd); }
    int fd;
};

cuekit::input_stream& filled(cuekit::input_stream& in, std::size_t size) {
    in.fill(size);
    return in;
}

// A cursor started on a token, with the token's text as the cursor keeps it.
struct token_cursor {
    explicit token_cursor(const std::string& token)
        : piped(token + std::string(100, ' ')), in(piped.fd, 4096), c(filled(in, token.size() + 100)) {
        c.start_token(text);
    }
    piped_text piped;
    cuekit::input_stream in;
    cuekit::cuecheck::check_cursor c;
    cuekit::cuecheck::token_text text;
};

std::string random_decimal(std::mt19937_64& random) {
    auto pick = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
    std::string t;
    if (pick(3) == 0) t += "-+"[pick(2)];
    unsigned whole = pick(12), fraction = pick(3) == 0 ? pick(12) : 6;
    for (unsigned i = 0; i < whole; ++i) t += static_cast<char>('0' + (i == 0 && pick(2) ? 1 + pick(9) : pick(10)));
    if (fraction > 0 || pick(4) == 0) t += '.';
    for (unsigned i = 0; i < fraction; ++i) t += static_cast<char>('0' + pick(10));
    return t;
}

// The quick conversions against strtod and strtol, and the written forms (the
// careful path's and the split's) against printf, on random numbers of the
// shapes they take.
TEST(CuecheckNumbers, QuickConversionsAndWrittenFormsAgreeWithTheCLibrary) {
    std::mt19937_64 random(7);
    int quick_reals = 0, quick_ints = 0;
    for (int round = 0; round < 100000; ++round) {
        std::string token = random_decimal(random);
        token_cursor as_real(token);
        double value;
        if (as_real.c.quick_real(value)) {
            ++quick_reals;
            char* end;
            double expected = std::strtod(token.c_str(), &end);
            ASSERT_EQ(end, token.c_str() + token.size()) << token;
            ASSERT_EQ(as_real.text.length, token.size()) << token;
            ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << token << ": " << value << " vs " << expected;
            char printed[400];
            std::snprintf(printed, sizeof printed, "%f", expected);
            const cuekit::cuecheck::token_text& text = as_real.text;
            ASSERT_EQ(cuekit::cuecheck::is_written_real(text.bytes, text.length, value), token == printed) << token;
            // The split's test of a token already converted, which reads past it.
            ASSERT_EQ(cuekit::cuecheck::is_written_real_token(text.bytes, text.length, value), token == printed) << token;
        }
        // Its digits as an integer.
        token.erase(std::remove(token.begin(), token.end(), '.'), token.end());
        if (token.find_first_of("0123456789") != std::string::npos) {
            token_cursor as_integer(token);
            int32_t integer;
            long long expected = std::strtoll(token.c_str(), nullptr, 10);
            bool in_range = expected >= INT32_MIN && expected <= INT32_MAX;
            if (as_integer.c.quick_int(integer)) {
                ++quick_ints;
                ASSERT_TRUE(in_range) << token;
                ASSERT_EQ(integer, expected) << token;
                const cuekit::cuecheck::token_text& text = as_integer.text;
                ASSERT_EQ(cuekit::cuecheck::is_written_int(text.bytes, text.length), token == std::to_string(expected)) << token;
                ASSERT_EQ(cuekit::cuecheck::is_written_int_token(text.bytes, text.length), token == std::to_string(expected))
                    << token;
            } else {
                // Refused only beyond its reach: out of range, or more than 15 digits.
                std::size_t digits = token.size() - (token[0] == '-' || token[0] == '+');
                ASSERT_TRUE(!in_range || digits > 15) << token;
            }
        }
    }
    EXPECT_GT(quick_reals, 50000);
    EXPECT_GT(quick_ints, 25000);
}

}  // namespace
