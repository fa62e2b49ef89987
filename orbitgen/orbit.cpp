// orbitgen's run: the steps planned a block at a time for the generators'
// block loop (gen/line_blocks.h).

#include "orbit.h"

#include <cstring>

#include "cuekit/entry_writer.h"
#include "gen/line_blocks.h"
#include "orbit_line.h"
#include "write/time_text.h"

namespace cuekit::orbitgen {

namespace {

constexpr int32_t arm_thresholds[3] = {-1, 100, 200};  // elapsed must be above it

// The text the lines of one step share, time and d with a blank after each.
struct step_text {
    char text[max_step_text + 1];  // a byte to spare: a formatter may leave a NUL after the text
    std::size_t length;
};

// The lines of a run, for write_line_blocks: a block ends after a whole step.
class orbit_lines {
public:
    static constexpr std::size_t max_line = max_orbit_line;

    explicit orbit_lines(const orbit_settings& settings)
        : settings_(settings),
          d_length_(static_cast<std::size_t>(format_int(d_text_, settings.d) - d_text_)),
          more_(elapsed_ < settings.len) {}

    int next_block() {
        int count = 0, step_count = 0;
        while (more_ && count + 3 <= block_lines) {
            // time wraps in 32 bits like every time of a script.
            auto time = static_cast<int32_t>(static_cast<uint32_t>(settings_.start) + static_cast<uint32_t>(elapsed_));
            step_text& s = steps_[step_count];
            // The time's stores past its end are overwritten by what follows.
            char* t = format_time(s.text, static_cast<uint32_t>(time));
            *t++ = ' ';
            // A fixed size copies without a call; the step's text has room for it.
            std::memcpy(t, d_text_, sizeof d_text_);
            t += d_length_;
            *t++ = ' ';
            s.length = static_cast<std::size_t>(t - s.text);
            double turn = step_turn(n_);
            for (int arm = 0; arm < 3 && elapsed_ > arm_thresholds[arm]; ++arm) {
                thetas_[count] = arm_angle_at(turn, arm);
                // angle = 0.02 * jitter - theta is the field with the offset -theta.
                offsets_[count] = -thetas_[count];
                step_of_line_[count++] = step_count;
            }
            ++step_count;

            // elapsed never wraps: the run ends where it would leave the 32-bit range.
            int64_t next = int64_t{elapsed_} + settings_.t;
            ++n_;
            more_ = next <= INT32_MAX && next < settings_.len;
            if (more_) elapsed_ = static_cast<int32_t>(next);
        }
        // Whole vectors, as for the near texts; the angles past the lines are
        // left from before, or zero.
        settled_positions(thetas_, x_, y_, (count + 7) & ~7);
        return count;
    }

    const double* angle_offsets() const { return offsets_; }

    char* write_block(char* p, const line_block& block, int count) const {
        for (int i = 0; i < count; ++i) {
            const step_text& s = steps_[step_of_line_[i]];
            p = write_orbit_line(p, fields_, thetas_[i], position_of_settled(thetas_[i], x_[i], y_[i]), block, i,
                                 s.text, s.length);
        }
        return p;
    }

    const orbit_fields& fields() const { return fields_; }

private:
    const orbit_settings settings_;
    const orbit_fields fields_;
    // One byte to spare: a formatter may leave a NUL after the text.
    char d_text_[max_int_text + 1] = {};
    const std::size_t d_length_;

    int32_t elapsed_ = 0;
    int64_t n_ = 0;  // the step
    bool more_;

    // The block's lines: their arm angles and the offsets of angle, the
    // settled positions, and the step each belongs to.
    double thetas_[block_lines] = {}, offsets_[block_lines] = {};
    int32_t x_[block_lines], y_[block_lines];
    int step_of_line_[block_lines];
    step_text steps_[block_lines];
};

}  // namespace

void write_orbit(const orbit_settings& settings, output_stream& out) {
    orbit_lines lines(settings);
    write_line_blocks(out, lines.fields(), lines);
}

}  // namespace cuekit::orbitgen
