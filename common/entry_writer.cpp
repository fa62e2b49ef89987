#include "cuekit/entry_writer.h"

#include <cstdio>

namespace cuekit {

// First version: the C library's own formatting, to be replaced by a fast exact formatter.
char* format_int(char* p, int32_t value) { return p + std::snprintf(p, max_int_text + 1, "%d", value); }

char* format_real(char* p, double value) {
    char text[max_real_text + 1];
    int length = std::snprintf(text, sizeof text, "%f", value);
    for (int i = 0; i < length; ++i) p[i] = text[i];
    return p + length;
}

char* format_entry(char* p, const script_entry& e) {
    p = format_int(p, e.kind);
    *p++ = ' ';
    p = format_int(p, e.time);
    *p++ = ' ';
    p = format_int(p, e.d);
    *p++ = ' ';
    p = format_int(p, e.x);
    *p++ = ' ';
    p = format_int(p, e.y);
    *p++ = ' ';
    p = format_real(p, e.angle);
    *p++ = ' ';
    p = format_real(p, e.zx);
    *p++ = ' ';
    p = format_real(p, e.zy);
    *p++ = ' ';
    p = format_int(p, e.flag);
    *p++ = '\n';
    return p;
}

int write_entry(output_stream& out, const script_entry& entry) {
    if (out.failed()) return -1;
    char* begin = out.reserve(max_entry_line);
    char* end = format_entry(begin, entry);
    out.commit(end);
    return static_cast<int>(end - begin);
}

}  // namespace cuekit
