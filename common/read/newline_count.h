#pragma once

// Counting line feeds in bytes that leave the reader's buffer, so that a
// failure can be placed on its line however long ago the line began. The
// kernels (kernels/dispatch.h) count with vectors; this is the word-at-a-time
// count of the scalar kernels, which the vector counts end with.

#include <cstdint>

#include "read/numbers/word_scan.h"

namespace cuekit::detail {

// The line feeds in [p, end), a word at a time, then byte by byte.
inline std::uint64_t count_newlines_by_words(const char* p, const char* end) {
    std::uint64_t n = 0;
    for (; end - p >= 8; p += 8) {
        std::uint64_t x = load_word(p) ^ 0x0A0A0A0A0A0A0A0A;
        // The high bit of each byte is clear exactly where x is zero; one bit
        // per line feed, summed by a multiplication.
        std::uint64_t y = ((x & 0x7F7F7F7F7F7F7F7F) + 0x7F7F7F7F7F7F7F7F) | x;
        n += (((~y & 0x8080808080808080) >> 7) * 0x0101010101010101) >> 56;
    }
    for (; p != end; ++p) n += *p == '\n';
    return n;
}

}  // namespace cuekit::detail
