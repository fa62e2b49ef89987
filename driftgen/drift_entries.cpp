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

    char* write(char* p, const line_block& block, int i) {
        // A draw is never negative: the unsigned remainder is the same, and cheaper.
        *p++ = static_cast<char>('0' + 6 + static_cast<uint32_t>(block.kind[i]) % 3);
        *p++ = ' ';
        // The time's stores past its end are overwritten by the middle.
        p = times_.write_next(p);
        std::memcpy(p, middle_.text, sizeof middle_.text);  // a fixed size copies without a call
        p += middle_.length;
        p = fields_.angle.write(p, block.angle[i], block.angle_text[i]);
        *p++ = ' ';
        p = write_z(p, fields_.zx, block.zx[i], block.zx_text[i]);
        *p++ = ' ';
        p = write_z(p, fields_.zy, block.zy[i], block.zy_text[i]);
        std::memcpy(p, " 0\n", 3);
        return p + 3;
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
