// driftgen's run: the entries' fixed middle, their times, and the lines
// written through the generators' block loop (gen/line_blocks.h).

#include "drift_entries.h"

#include <cstdint>
#include <cstring>

#include "cuekit/entry_writer.h"
#include "gen/line_blocks.h"
#include "drift_times.h"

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
constexpr std::size_t max_drift_line = 2 + max_int_text + sizeof(fixed_middle::text) + 3 * (max_real_text + 1) + 2;

// The entries of a run, for write_line_blocks. Where zx and zy both have one
// positive digit (their centres well inside 0 to 9, as the usual 0.3), the
// lines are written by a copy of the loop that writes them the shorter way.
template <bool one_digit_z>
class drift_lines {
public:
    static constexpr std::size_t max_line = max_drift_line;

    explicit drift_lines(const drift_settings& settings)
        : middle_(middle_for(settings.d)),
          fields_{jittered_field(0.04, settings.zy), jittered_field(0.04, settings.zx), jittered_field(0.02)},
          // The times start + k t below len, all within the 32-bit range since len is.
          entries_left_((std::int64_t{settings.len} - settings.start + settings.t - 1) / settings.t),
          times_(settings.start, settings.t) {}

    const jittered_fields& fields() const { return fields_; }

    int next_block() {
        int count = entries_left_ < block_lines ? static_cast<int>(entries_left_) : block_lines;
        entries_left_ -= count;
        return count;
    }

    const double* angle_offsets() const { return nullptr; }

    char* write_block(char* p, const line_block& block, int count) {
        // What every line reads, in locals: the lines are stored through a
        // char*, which may alias any member, so a member would be loaded again
        // after every store.
        const fixed_middle middle = middle_;
        drift_times times = times_;
        // The kinds first, in a loop of their own, which the compiler
        // vectorizes. A draw is never negative: the unsigned remainder is the
        // same, and cheaper.
        char kinds[block_lines];
        for (int i = 0; i < block_lines; ++i) kinds[i] = static_cast<char>('0' + 6 + static_cast<uint32_t>(block.kind[i]) % 3);
        for (int i = 0; i < count; ++i) {
            p[0] = kinds[i];
            p[1] = ' ';
            p += 2;
            // The time's stores past its end are overwritten by the middle.
            p = times.write_next(p);
            std::memcpy(p, middle.text, sizeof middle.text);  // a fixed size copies without a call
            p += middle.length;
            if (one_digit_z && all_certain(block.angle_text[i], block.zx_text[i], block.zy_text[i])) [[likely]] {
                // The usual line: its three reals straight from their near
                // texts, one test for all of them. angle, 0.02 * jitter, has
                // one whole digit.
                p = jittered_field::write_near_one_digit(p, block.angle_text[i]);
                *p++ = ' ';
                p = jittered_field::write_near_one_positive_digit(p, block.zx_text[i]);
                *p++ = ' ';
                p = jittered_field::write_near_one_positive_digit(p, block.zy_text[i]);
            } else {
                p = fields_.angle.write(p, block.angle[i], block.angle_text[i]);
                *p++ = ' ';
                p = write_z(p, fields_.zx, block.zx[i], block.zx_text[i]);
                *p++ = ' ';
                p = write_z(p, fields_.zy, block.zy[i], block.zy_text[i]);
            }
            std::memcpy(p, " 0\n", 3);
            p += 3;
        }
        times_ = times;
        return p;
    }

private:
    static char* write_z(char* p, const jittered_field& field, int draw, const near_text& text) {
        if constexpr (one_digit_z) return field.write_one_positive_digit(p, draw, text);
        return field.write(p, draw, text);
    }

    const fixed_middle middle_;
    const jittered_fields fields_;
    std::int64_t entries_left_;
    drift_times times_;
};

}  // namespace

void write_drift_entries(output_stream& out, const drift_settings& settings) {
    if (settings.start >= settings.len) return;
    if (jittered_field(0.04, settings.zx).one_positive_digit() && jittered_field(0.04, settings.zy).one_positive_digit()) {
        drift_lines<true> lines(settings);
        write_line_blocks(out, lines.fields(), lines);
    } else {
        drift_lines<false> lines(settings);
        write_line_blocks(out, lines.fields(), lines);
    }
}

}  // namespace cuekit::driftgen
