#include "orbit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cuekit/entry_writer.h"
#include "cuekit/jitter.h"

namespace cuekit {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double half_pi = 1.5707963267948966;
constexpr double radius = 50;
constexpr double arm_offsets[3] = {0.0, 2.0943951023931953, 4.1887902047863905};
constexpr int32_t arm_thresholds[3] = {-1, 100, 200};  // elapsed must be above it

// The lines of one step share everything from time to d; that text is made once per step.
struct shared_text {
    char text[2 * max_int_text + 2];
    std::size_t length;
};

// Writes the line of one arm at p and returns its end; makes the line's four draws.
// Each value is computed exactly as the plain C expression would, so the digits
// match a printf loop; turn is (2n)pi/25 for the step.
char* write_arm_line(char* p, double turn, double offset, const shared_text& shared) {
    double theta = turn - offset;
    double phi = theta - half_pi;
    auto x = static_cast<int32_t>(radius * std::cos(phi));
    auto y = static_cast<int32_t>(radius * std::sin(phi));
    double zy = 0.3 + 0.04 * draw_jitter();
    double zx = 0.3 + 0.04 * draw_jitter();
    double angle = 0.02 * draw_jitter() - theta;
    int kind = std::rand() % 2;

    *p++ = static_cast<char>('0' + kind);
    *p++ = ' ';
    std::memcpy(p, shared.text, shared.length);
    p += shared.length;
    p = format_int(p, x);
    *p++ = ' ';
    p = format_int(p, y);
    *p++ = ' ';
    p = format_real(p, angle);
    *p++ = ' ';
    p = format_real(p, zx);
    *p++ = ' ';
    p = format_real(p, zy);
    std::memcpy(p, " 1\n", 3);
    return p + 3;
}

}  // namespace

void write_orbit(const orbit_settings& settings, output_stream& out) {
    // One byte to spare: a formatter may leave a NUL after the text.
    char d_text[max_int_text + 1];
    std::size_t d_length = static_cast<std::size_t>(format_int(d_text, settings.d) - d_text);
    // Room for the longest three lines a step can write.
    constexpr std::size_t step_room = 3 * max_entry_line;

    int32_t elapsed = 0;
    // The step number stays far below 2^53, so 2.0 * n is exact: the value of the
    // int product (2 * n) wherever that does not overflow.
    for (int64_t n = 0; elapsed < settings.len && !out.failed(); ++n) {
        // time wraps in 32 bits like every time of a script.
        auto time = static_cast<int32_t>(static_cast<uint32_t>(settings.start) + static_cast<uint32_t>(elapsed));
        shared_text shared;
        char* s = format_int(shared.text, time);
        *s++ = ' ';
        std::memcpy(s, d_text, d_length);
        s += d_length;
        *s++ = ' ';
        shared.length = static_cast<std::size_t>(s - shared.text);

        double turn = 2.0 * static_cast<double>(n) * pi / 25;
        char* p = out.reserve(step_room);
        for (int arm = 0; arm < 3 && elapsed > arm_thresholds[arm]; ++arm)
            p = write_arm_line(p, turn, arm_offsets[arm], shared);
        out.commit(p);

        int64_t next = int64_t{elapsed} + settings.t;
        if (next > INT32_MAX) break;
        elapsed = static_cast<int32_t>(next);
    }
}

}  // namespace cuekit
