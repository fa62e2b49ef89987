#include "drift_entries.h"

#include <cstdlib>
#include <cstring>

#include "cuekit/entry_writer.h"
#include "cuekit/jitter.h"

namespace {

// The part of every line between time and angle: " <d> 0 0 ", with x and y 0.
struct fixed_middle {
    char text[cuekit::max_int_text + 6];
    std::size_t length;
};

fixed_middle middle_for(int32_t d) {
    fixed_middle middle;
    char* p = middle.text;
    *p++ = ' ';
    p = cuekit::format_int(p, d);
    std::memcpy(p, " 0 0 ", 5);
    p += 5;
    middle.length = static_cast<std::size_t>(p - middle.text);
    return middle;
}

// kind, time, the middle, three reals with their blanks, and " 0\n" for flag.
constexpr std::size_t max_line = 2 + cuekit::max_int_text + sizeof(fixed_middle::text) + 3 * (cuekit::max_real_text + 1) + 2;

}  // namespace

void write_drift_entries(cuekit::output_stream& out, const drift_settings& settings) {
    const fixed_middle middle = middle_for(settings.d);
    int32_t time = settings.start;
    for (;;) {
        // The draws go to zy, zx, angle and kind, in that order.
        double zy = settings.zy + 0.04 * cuekit::draw_jitter();
        double zx = settings.zx + 0.04 * cuekit::draw_jitter();
        double angle = 0.02 * cuekit::draw_jitter();
        int kind = 6 + std::rand() % 3;

        char* p = out.reserve(max_line);
        *p++ = static_cast<char>('0' + kind);
        *p++ = ' ';
        p = cuekit::format_int(p, time);
        std::memcpy(p, middle.text, middle.length);
        p += middle.length;
        p = cuekit::format_real(p, angle);
        *p++ = ' ';
        p = cuekit::format_real(p, zx);
        *p++ = ' ';
        p = cuekit::format_real(p, zy);
        std::memcpy(p, " 0\n", 3);
        out.commit(p + 3);
        if (out.failed()) return;

        // t is above 0, so this is the test for time + t > INT32_MAX without overflow;
        // every time past the top of the range is past len as well.
        if (time > INT32_MAX - settings.t) return;
        time += settings.t;
        if (time >= settings.len) return;
    }
}
