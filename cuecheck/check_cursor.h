#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
// number_scanner.h loops over a braced list without including this itself.
#include <initializer_list>

#include "cuekit/input_stream.h"
#include "read/numbers/number_scanner.h"

namespace cuekit::cuecheck {

// Where a byte of the input lies: its stream offset, and the line and column
// (bytes, from 1) that messages give for it.
struct text_position {
    std::uint64_t offset = 0;
    std::uint64_t line = 1;
    std::uint64_t column = 1;
};

// The text of one token as scanned, kept up to `capacity` bytes: enough to
// hold any number as the writer prints it, and what a message quotes.
struct token_text {
    static constexpr std::size_t capacity = 320;
    char bytes[capacity];
    std::size_t length = 0;  // of the whole token, which may be longer than what is kept

    std::size_t kept() const { return length < capacity ? length : capacity; }
};

// A cursor over an input_stream for the number rules (read/numbers/
// number_scanner.h: peek and take), which refills the buffer as it runs dry,
// so that an entry of any length reads; it counts lines as it passes their
// line feeds and keeps the bytes it takes in the current token.
class check_cursor {
public:
    explicit check_cursor(input_stream& in) : in_(in) { reload(); }

    int peek() {
        if (p_ == end_ && !refill()) return -1;
        return static_cast<unsigned char>(*p_);
    }
    // Moves past the byte peek returned. The token's bytes are copied out
    // only when a refill would move them and when it ends, so that nothing is
    // stored per byte.
    void take() { ++p_; }

    // Skips white space; true when a number (or other text) follows, false at
    // the end of the input. Counts the line feeds it passes.
    bool skip_blanks() {
        for (;;) {
            int c = peek();
            if (c < 0) return false;
            if (c == '\n') {
                ++p_;
                ++line_;
                line_start_ = in_.offset_of(p_);
            } else if (c == ' ' || (c >= '\t' && c <= '\r')) {
                ++p_;
            } else {
                return true;
            }
        }
    }
    // Skips to just past the next line feed, or to the end of the input.
    void skip_line() {
        for (int c; (c = peek()) >= 0;) {
            ++p_;
            if (c == '\n') {
                ++line_;
                line_start_ = in_.offset_of(p_);
                return;
            }
        }
    }

    text_position position() const {
        std::uint64_t offset = in_.offset_of(p_);
        return {offset, line_, offset - line_start_ + 1};
    }
    std::uint64_t offset() const { return in_.offset_of(p_); }
    std::uint64_t line() const { return line_; }

    // The token that the next take() calls fill, up to end_token(); the one
    // before stays as it was.
    void start_token(token_text& token) {
        token_ = &token;
        token.length = 0;
        token_start_ = p_;
    }
    void end_token() { keep_token(); }
    // Takes more of the token just ended, to the end of its line, while it
    // holds no more than `limit` bytes.
    void take_to_line_end(std::size_t limit) {
        token_start_ = p_;
        for (int c; token_->length + static_cast<std::size_t>(p_ - token_start_) <= limit && (c = peek()) >= 0 && c != '\n';) ++p_;
        keep_token();
    }

    // The common shapes of numbers, where the window holds them with room
    // to spare: the whole token as the full rules (number_scanner.h) take it,
    // with the same value, or nothing. Called right after start_token. The
    // digits go one at a time: numbers are short, and the processor runs on
    // ahead on the predicted end of the loop.
    //
    // An integer: a sign, then 1 to 15 digits (leading zeros included).
    bool quick_int(std::int32_t& out) {
        const char* q = p_;
        if (end_ - q < quick_room) return false;
        bool negative = *q == '-';
        q += *q == '-' || *q == '+';
        const char* first = q;
        std::uint64_t v = 0;
        while (detail::is_digit(static_cast<unsigned char>(*q))) {
            v = v * 10 + static_cast<unsigned>(*q++ - '0');
            if (q - first > 15) return false;
        }
        if (q == first) return false;
        if (v > (negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1)) return false;
        std::uint32_t bits = static_cast<std::uint32_t>(v);
        out = static_cast<std::int32_t>(negative ? 0u - bits : bits);
        take_quick(q);
        return true;
    }
    // A real in plain decimal: a sign, digits with or without a point, at
    // most 15 of them, no exponent. Its digits as an integer are exact, and
    // one correctly rounded division by a power of ten gives the value strtod
    // gives. Hexadecimal, nan, inf and exponents are left to the rules.
    bool quick_real(double& out) {
        const char* q = p_;
        if (end_ - q < quick_room) return false;
        bool negative = *q == '-';
        q += *q == '-' || *q == '+';
        if (q[0] == '0' && (q[1] | 0x20) == 'x') return false;
        std::uint64_t v = 0;
        unsigned digits = 0, fraction = 0;
        while (detail::is_digit(static_cast<unsigned char>(*q))) {
            v = v * 10 + static_cast<unsigned>(*q++ - '0');
            ++digits;
        }
        if (*q == '.') {
            ++q;
            while (detail::is_digit(static_cast<unsigned char>(*q))) {
                v = v * 10 + static_cast<unsigned>(*q++ - '0');
                ++digits;
                ++fraction;
            }
        }
        if (digits == 0 || digits > 15 || (*q | 0x20) == 'e') return false;
        static constexpr double powers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        double value = static_cast<double>(v) / powers[fraction];
        out = negative ? -value : value;
        take_quick(q);
        return true;
    }

    // The window the fast path works in, and moving past what it took: `lines`
    // whole lines, the last ending just before `to`.
    const char* data() const { return p_; }
    const char* window_end() const { return end_; }
    void advance_lines(const char* to, std::uint64_t lines) {
        p_ = to;
        line_ += lines;
        line_start_ = in_.offset_of(p_);
    }
    // Moving past entries that the split took: to `to`, over `lines` line
    // feeds, the last of them just before `line_start` (null when none).
    void advance(const char* to, std::uint64_t lines, const char* line_start) {
        p_ = to;
        line_ += lines;
        if (line_start != nullptr) line_start_ = in_.offset_of(line_start);
    }
    // Makes at least n bytes available from the cursor on, where the input has them.
    void ensure(std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) >= n || in_.at_end()) return;
        in_.consume_to(p_);
        in_.fill(n);
        reload();
    }

    bool read_failed() const { return in_.error() != 0; }
    int read_error() const { return in_.error(); }

private:
    // Quick tokens are at most 18 bytes (a sign, 15 digits, a point and the
    // byte after them, which is looked at).
    static constexpr std::ptrdiff_t quick_room = 64;
    static constexpr std::size_t quick_copy = 32;

    // The token is copied whole, a fixed size that covers it (the stream has
    // slack after its data).
    void take_quick(const char* q) {
        std::memcpy(token_->bytes, p_, quick_copy);
        token_->length = static_cast<std::size_t>(q - p_);
        p_ = q;
        token_start_ = q;
    }

    bool refill() {
        keep_token();
        in_.consume_to(p_);
        in_.fill_more();
        reload();
        return p_ != end_;
    }
    void reload() {
        p_ = in_.data();
        end_ = p_ + in_.available();
        token_start_ = p_;
    }
    // Appends the token's bytes taken since token_start_ to what it holds.
    void keep_token() {
        std::size_t n = static_cast<std::size_t>(p_ - token_start_);
        std::size_t kept = token_->kept();
        std::size_t room = token_text::capacity - kept;
        std::memcpy(token_->bytes + kept, token_start_, n < room ? n : room);
        token_->length += n;
        token_start_ = p_;
    }

    input_stream& in_;
    const char* p_;
    const char* end_;
    const char* token_start_;
    std::uint64_t line_ = 1;
    std::uint64_t line_start_ = 0;
    token_text scratch_;
    token_text* token_ = &scratch_;
};

}  // namespace cuekit::cuecheck
