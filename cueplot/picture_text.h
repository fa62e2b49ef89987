#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cuekit/output_stream.h"

namespace cuekit::cueplot {

// Writes the text of a picture into an output stream. Every number goes
// through the suite's writer (format_int, format_real), so the digits are the
// C library's and no locale can change them.
class picture_text {
public:
    explicit picture_text(cuekit::output_stream& out) : out_(out) {}

    picture_text& operator<<(const char* text) {
        out_.write(text, std::strlen(text));
        return *this;
    }
    picture_text& operator<<(char c) {
        out_.write(&c, 1);
        return *this;
    }
    // A 32-bit integer, as "%d" writes it.
    void integer(int32_t value);
    // Any integer up to 2^53 in size, as "%d" would write it.
    void whole(int64_t value);
    // A real rounded to 0.01 with no trailing zeros ("12.5", "-3", "0"): the
    // precision of a pixel coordinate.
    void coordinate(double value);
    // A real as "%f" writes it (six decimals), or NaN, Infinity, -Infinity
    // where it has no digits: a JavaScript literal either way.
    void script_real(double value);
    // Text with &, <, >, " and ' escaped, and bytes outside printable ASCII
    // written as '?', so that any name is safe in an attribute or an element.
    void escaped(const char* text);

    cuekit::output_stream& stream() { return out_; }

private:
    cuekit::output_stream& out_;
};

}  // namespace cuekit::cueplot
