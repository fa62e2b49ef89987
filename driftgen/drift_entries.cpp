#include "drift_entries.h"

#include <cstdint>
#include <cstring>

#include "cuekit/entry_writer.h"
#include "gen/jittered_field.h"
#include "gen/rand_draws.h"
#include "gen/rising_time.h"

namespace cuekit::driftgen {

namespace {

// The part of every line between time and angle: " <d> 0 0 ", with x and y 0.
struct fixed_middle {
    char text[max_int_text + 6];
    std::size_t length;
};

fixed_middle middle_for(int32_t d) {
    fixed_middle middle;
    char* p = middle.text;
    *p++ = ' ';
    p = format_int(p, d);
    std::memcpy(p, " 0 0 ", 5);
    p += 5;
    middle.length = static_cast<std::size_t>(p - middle.text);
    return middle;
}

// kind, time, the middle, three reals with their blanks, and " 0\n" for flag.
constexpr std::size_t max_line = 2 + max_int_text + sizeof(fixed_middle::text) + 3 * (max_real_text + 1) + 2;

}  // namespace

void write_drift_entries(output_stream& out, const drift_settings& settings) {
    if (settings.start >= settings.len) return;
    const fixed_middle middle = middle_for(settings.d);
    const jittered_field angle(0.02);
    const jittered_field zx(0.04, settings.zx);
    const jittered_field zy(0.04, settings.zy);
    rand_draws draws;

    // The times start + k t below len, all within the 32-bit range since len is.
    std::int64_t entries_left = (std::int64_t{settings.len} - settings.start + settings.t - 1) / settings.t;
    std::int64_t time = settings.start;
    // Times below zero are written afresh; from the first at or above zero on
    // the text is kept up to date.
    rising_time time_text(time < 0 ? 0 : time, settings.t);

    // Entries are formed a block at a time, so that the reals of many entries
    // are worked out in one loop each, then written one line after another.
    constexpr int block = 64;
    int zy_draws[block], zx_draws[block], angle_draws[block], kinds[block];
    near_text zy_texts[block], zx_texts[block], angle_texts[block];
    while (entries_left > 0) {
        int n = entries_left < block ? static_cast<int>(entries_left) : block;
        entries_left -= n;
        // The draws go to zy, zx, angle and kind, in that order.
        int drawn[4 * block];
        draws.fill(drawn, 4 * n);
        for (int i = 0; i < n; ++i) {
            zy_draws[i] = drawn[4 * i];
            zx_draws[i] = drawn[4 * i + 1];
            angle_draws[i] = drawn[4 * i + 2];
            kinds[i] = 6 + drawn[4 * i + 3] % 3;
        }
        angle.near_texts(angle_draws, angle_texts, n);
        zx.near_texts(zx_draws, zx_texts, n);
        zy.near_texts(zy_draws, zy_texts, n);

        // Room for the whole block at once (64 lines, 63 KB at the most).
        char* p = out.reserve(block * max_line);
        for (int i = 0; i < n; ++i, time += settings.t) {
            *p++ = static_cast<char>('0' + kinds[i]);
            *p++ = ' ';
            if (time >= 0) {
                p = time_text.write(p);
                time_text.advance();
            } else {
                p = format_int(p, static_cast<int32_t>(time));
                if (time + settings.t >= 0) time_text = rising_time(time + settings.t, settings.t);
            }
            std::memcpy(p, middle.text, sizeof middle.text);  // a fixed size copies without a call
            p += middle.length;
            p = angle.write(p, angle_draws[i], angle_texts[i]);
            *p++ = ' ';
            p = zx.write(p, zx_draws[i], zx_texts[i]);
            *p++ = ' ';
            p = zy.write(p, zy_draws[i], zy_texts[i]);
            std::memcpy(p, " 0\n", 3);
            p += 3;
        }
        out.commit(p);
        if (out.failed()) return;
    }
}

}  // namespace cuekit::driftgen
