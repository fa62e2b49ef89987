#pragma once

#include <cstdint>

#include "read/numbers/word_scan.h"

namespace cuekit::cuestats {

// The fields after the time of a canonical line, from its text: the reader
// hands over such lines with only kind and time converted. The text is known
// to be in the written form, so no test is needed on the way: each integer is
// -?[0-9]{1,10} within range and each real -?[0-9]{1,9}\.[0-9]{6}, whose value
// is its digits as an integer (below 2^53) divided by 10^6. The reals are kept
// as keys made of those integers (see micro_key_value in script_figures.h), so
// that finding the lowest and highest costs no division per line.
struct canonical_values {
    std::int32_t d, x, y, flag;
    std::int64_t angle, zx, zy;
};

// Fills the values from the end of the line's time field (the blank before d).
// The digits before a point go one at a time: the numbers are short, and the
// processor runs ahead on the predicted end of each loop, where a word scan
// makes each field wait for the one before to be measured (it measured half
// as fast). Signs are applied without a branch, since they follow the data.
inline void canonical_line_fields(const char* time_end, canonical_values& e) {
    const char* p = time_end + 1;
    auto integer = [&p]() {
        std::uint32_t negative = *p == '-';
        p += negative;
        std::uint32_t v = 0;
        while (static_cast<unsigned>(*p - '0') < 10) v = v * 10 + static_cast<unsigned>(*p++ - '0');
        ++p;
        return static_cast<std::int32_t>((v ^ (0u - negative)) + negative);
    };
    // Twice the value in millionths, less one for -0: ordered as the values
    // are, with -0 below 0.
    auto real_key = [&p]() {
        std::uint64_t negative = *p == '-';
        p += negative;
        std::uint64_t whole = 0;
        while (*p != '.') whole = whole * 10 + static_cast<unsigned>(*p++ - '0');
        std::uint64_t v = whole * 1000000 + detail::digits_value(detail::load_word(p + 1), 6);
        p += 8;
        std::uint64_t signed_v = (v ^ (0 - negative)) + negative;
        return static_cast<std::int64_t>(2 * signed_v - (negative & (v == 0)));
    };
    e.d = integer();
    e.x = integer();
    e.y = integer();
    e.angle = real_key();
    e.zx = real_key();
    e.zy = real_key();
    e.flag = integer();
}

}  // namespace cuekit::cuestats
