#include "orbit.h"

#include <cstring>

#include "cuekit/entry_writer.h"
#include "gen/rand_draws.h"
#include "gen/rising_time.h"
#include "orbit_line.h"

namespace cuekit::orbitgen {

namespace {

constexpr int32_t arm_thresholds[3] = {-1, 100, 200};  // elapsed must be above it

// The text the lines of one step share, time and d with a blank after each.
struct step_text {
    char text[max_step_text + 1];  // a byte to spare: a formatter may leave a NUL after the text
    std::size_t length;
};

// Lines are formed a block at a time, so that the reals of many lines are
// worked out in one loop each, then written one line after another. A block
// ends after a whole step.
constexpr int block_lines = 64;

}  // namespace

void write_orbit(const orbit_settings& settings, output_stream& out) {
    // One byte to spare: a formatter may leave a NUL after the text.
    char d_text[max_int_text + 1];
    std::size_t d_length = static_cast<std::size_t>(format_int(d_text, settings.d) - d_text);

    const orbit_fields fields;
    rand_draws draws;
    double thetas[block_lines], offsets[block_lines], near_x[block_lines], near_y[block_lines];
    int step_of_line[block_lines];  // index into the block's step texts
    step_text steps[block_lines];
    int zy_draws[block_lines], zx_draws[block_lines], angle_draws[block_lines], kind_draws[block_lines];
    near_text zy_texts[block_lines], zx_texts[block_lines], angle_texts[block_lines];

    // The text of the time of the next step, while the times rise (t is above
    // 0 whenever there is a step).
    rising_time counted(0, settings.t > 0 ? settings.t : 1);
    int64_t counted_time = INT64_MIN;  // no time yet

    int32_t elapsed = 0;
    int64_t n = 0;
    bool more = elapsed < settings.len;
    while (more && !out.failed()) {
        int count = 0, step_count = 0;
        while (more && count + 3 <= block_lines) {
            // time wraps in 32 bits like every time of a script.
            auto time = static_cast<int32_t>(static_cast<uint32_t>(settings.start) + static_cast<uint32_t>(elapsed));
            step_text& s = steps[step_count];
            char* t;
            if (time == counted_time) {
                t = counted.write(s.text);
                counted.advance();
                counted_time += settings.t;
            } else {
                t = format_int(s.text, time);
                // From a time at or above zero on, the text is kept up to date
                // while the times rise; a time that wraps is written afresh.
                if (time >= 0) {
                    counted = rising_time(int64_t{time} + settings.t, settings.t);
                    counted_time = int64_t{time} + settings.t;
                }
            }
            *t++ = ' ';
            std::memcpy(t, d_text, d_length);
            t += d_length;
            *t++ = ' ';
            s.length = static_cast<std::size_t>(t - s.text);
            double turn = step_turn(n);
            for (int arm = 0; arm < 3 && elapsed > arm_thresholds[arm]; ++arm) {
                thetas[count] = arm_angle_at(turn, arm);
                // angle = 0.02 * jitter - theta is the field with the offset -theta.
                offsets[count] = -thetas[count];
                step_of_line[count++] = step_count;
            }
            ++step_count;

            // elapsed never wraps: the run ends where it would leave the 32-bit range.
            int64_t next = int64_t{elapsed} + settings.t;
            ++n;
            more = next <= INT32_MAX && next < settings.len;
            if (more) elapsed = static_cast<int32_t>(next);
        }

        // Every line draws four values, for zy, zx, angle and kind, in that order.
        int drawn[4 * block_lines];
        draws.fill(drawn, 4 * count);
        for (int i = 0; i < count; ++i) {
            zy_draws[i] = drawn[4 * i];
            zx_draws[i] = drawn[4 * i + 1];
            angle_draws[i] = drawn[4 * i + 2];
            kind_draws[i] = drawn[4 * i + 3];
        }
        fields.zy.near_texts(zy_draws, zy_texts, count);
        fields.zx.near_texts(zx_draws, zx_texts, count);
        fields.angle.near_texts(angle_draws, offsets, angle_texts, count);
        near_positions(thetas, near_x, near_y, count);

        // Room for the whole block at once (64 lines of at most 128 bytes).
        char* p = out.reserve(block_lines * max_orbit_line);
        for (int i = 0; i < count; ++i) {
            const step_text& s = steps[step_of_line[i]];
            p = write_orbit_line(p, fields, thetas[i], position_of(thetas[i], near_x[i], near_y[i]),
                                 {zy_draws[i], zx_draws[i], angle_draws[i], kind_draws[i]},
                                 {zy_texts[i], zx_texts[i], angle_texts[i]}, s.text, s.length);
        }
        out.commit(p);
    }
}

}  // namespace cuekit::orbitgen
