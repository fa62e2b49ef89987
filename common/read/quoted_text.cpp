/*
 * Builds the quoted text in one pass over the bytes, escaping each on its own, so the result is
 * one printable line: a newline comes out as \x0a.
 */
#include "read/quoted_text.h"

#include <cstring>

namespace cuekit::detail {

void quote_text(char* out, const char* text, std::size_t length, bool cut, char quote) {
    // Clamping before any write bounds the output: 40 bytes at 4 each, two quotes, the dots and
    // the NUL make 166 of quoted_room's 168.
    if (length > found_limit) {
        length = found_limit;
        cut = true;
    }
    char* p = out;
    *p++ = quote;
    for (std::size_t i = 0; i < length; ++i) {
        // Unsigned, so that a byte such as 0xE9 gives the digit indexes 14 and 9, never a negative
        // one.
        unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch == '"' || ch == '\\' || ch == static_cast<unsigned char>(quote)) {
            *p++ = '\\';
            *p++ = static_cast<char>(ch);
        } else if (ch == '\t') {
            *p++ = '\\';
            *p++ = 't';
        } else if (ch == '\r') {
            *p++ = '\\';
            *p++ = 'r';
        } else if (ch < 0x20 || ch >= 0x7F) {
            *p++ = '\\';
            *p++ = 'x';
            *p++ = "0123456789abcdef"[ch >> 4];
            *p++ = "0123456789abcdef"[ch & 15];
        } else {
            *p++ = static_cast<char>(ch);
        }
    }
    *p++ = quote;
    if (cut) {
        std::memcpy(p, "...", 3);
        p += 3;
    }
    *p = '\0';
}

}  // namespace cuekit::detail
