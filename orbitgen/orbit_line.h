#pragma once

#include <cstddef>
#include <cstdint>

#include "cuekit/entry_writer.h"
#include "cuekit/jittered_field.h"

namespace cuekit {

// The turn of step n, (2 * n) * pi / 25, and the arm angle theta of arm 0, 1
// or 2 there, the turn less the arm's offset, formed exactly as the plain
// expression forms them. n stays far below 2^53, so 2.0 * n is exact: the
// value of the int product (2 * n) wherever that does not overflow.
inline double step_turn(int64_t n) { return 2.0 * static_cast<double>(n) * 3.141592653589793 / 25; }
inline double arm_angle_at(double turn, int arm) {
    constexpr double arm_offsets[3] = {0.0, 2.0943951023931953, 4.1887902047863905};
    return turn - arm_offsets[arm];
}
inline double arm_angle(int64_t n, int arm) { return arm_angle_at(step_turn(n), arm); }

// Where a line lies on the circle: 50 * cos(phi) and 50 * sin(phi), each
// truncated toward zero, for phi = theta - pi/2.
struct orbit_position {
    int32_t x, y;
};

// The position from libm's cos and sin, as the plain expressions form it.
orbit_position exact_position_of(double theta);

// Near values of 50 * cos(phi) and 50 * sin(phi) for n arm angles, within
// near_position_error of what the plain expressions truncate, wherever
// |phi| < 2^30; NaN beyond. One plain loop, which the compiler vectorizes.
void near_positions(const double* theta, double* near_x, double* near_y, int n);
inline constexpr double near_position_error = 1e-13;

// The position, taken from the near values where they settle it (no integer
// but 0 lies within a generous margin of either), else from libm.
orbit_position position_of(double theta, double near_x, double near_y);

// The jittered fields of a line: zy and zx are 0.3 + 0.04 * jitter, angle is
// 0.02 * jitter - theta.
struct orbit_fields {
    jittered_field zy{0.04, 0.3};
    jittered_field zx{0.04, 0.3};
    jittered_field angle{0.02};
};

// The four draws of a line, in the order they are made, and the near texts
// of its three jitters (jittered_field::near_texts; the angle's with the
// offset -theta).
struct orbit_line_draws {
    int zy, zx, angle, kind;
};
struct orbit_line_texts {
    near_text zy, zx, angle;
};

// Longest line: kind, time, d, x, y, three reals, flag, blanks and line feed.
inline constexpr std::size_t max_orbit_line = 128;
// Longest text of a step: time and d, each followed by a blank.
inline constexpr std::size_t max_step_text = 2 * max_int_text + 2;

// Writes the line at p and returns its end: kind, the step's text (time and d,
// each followed by a blank; max_step_text bytes are read from step_text,
// whatever its length), x, y, angle, zx, zy and flag 1. Its digits are those
// of the plain expressions. |angle| stays below 6e8 for every step number
// below 2^31, so the line fits in max_orbit_line.
char* write_orbit_line(char* p, const orbit_fields& fields, double theta, orbit_position at,
                       const orbit_line_draws& draws, const orbit_line_texts& texts, const char* step_text,
                       std::size_t step_length);

}  // namespace cuekit
