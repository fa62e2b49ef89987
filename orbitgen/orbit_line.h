#pragma once

// One line of orbitgen: the arm angles, the position on the circle (near
// values and the libm ones they stand for), and the line's text.

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "cuekit/entry_writer.h"
#include "gen/jittered_field.h"
#include "gen/line_blocks.h"
#include "write/digits.h"

namespace cuekit::orbitgen {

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

// The positions of n arm angles where the near values settle them, as
// position_of takes them, in the same vectorized loop: x[i] and y[i], or
// unsettled_x in x[i] where libm's values must decide (exact_position_of).
inline constexpr int32_t unsettled_x = INT32_MIN;
void settled_positions(const double* theta, int32_t* x, int32_t* y, int n);

namespace detail {

// Whether v, within near_position_error of a value, settles that value's
// truncation toward zero: truncation only changes at the integers other than
// 0, so it is settled unless one of them lies within the margin, a hundred
// times the error. NaN never is.
// Without branches, so that it vectorizes.
inline bool settles_truncation(double v) {
    constexpr double position_margin = 100 * near_position_error;
    constexpr double round_to_integer = 0x1.8p52;  // adding and taking it away rounds |v| <= 50
    double nearest = (v + round_to_integer) - round_to_integer;
    return (nearest == 0) | std::isgreater(std::fabs(v - nearest), position_margin);
}

}  // namespace detail

// The position, taken from the near values where they settle it (no integer
// but 0 lies within a generous margin of either), else from libm.
inline orbit_position position_of(double theta, double near_x, double near_y) {
    if (detail::settles_truncation(near_x) && detail::settles_truncation(near_y))
        return {static_cast<int32_t>(near_x), static_cast<int32_t>(near_y)};
    return exact_position_of(theta);
}

// The position from what settled_positions gave for theta.
inline orbit_position position_of_settled(double theta, int32_t x, int32_t y) {
    if (x != unsettled_x) [[likely]] return {x, y};
    return exact_position_of(theta);
}

// The jittered fields of a line: zy and zx are 0.3 + 0.04 * jitter (so
// one_positive_digit() holds for both), angle is 0.02 * jitter - theta.
struct orbit_fields : jittered_fields {
    orbit_fields() : jittered_fields{jittered_field(0.04, 0.3), jittered_field(0.04, 0.3), jittered_field(0.02)} {}
};

// Longest line: kind, time, d, x, y, three reals, flag, blanks and line feed.
inline constexpr std::size_t max_orbit_line = 128;
// Longest text of a step: time and d, each followed by a blank.
inline constexpr std::size_t max_step_text = 2 * max_int_text + 2;

namespace detail {

// "%d " of a coordinate: from the writer's table of small fields, since
// 50 cos and 50 sin truncate to -50..50 for every finite angle.
inline char* write_coordinate(char* p, int32_t v) { return cuekit::detail::put_small_field(p, v); }

}  // namespace detail

// Writes line i of the block at p and returns its end: kind, the step's text
// (time and d, each followed by a blank; max_step_text bytes are read from
// step_text, whatever its length), x, y, angle, zx, zy and flag 1. The block
// holds the line's draws and the near texts of its jitters
// (jittered_field::near_texts; the angle's with the offset -theta). Its digits
// are those of the plain expressions. |angle| stays below 6e8 for every step
// number below 2^31, so the line fits in max_orbit_line. The draws are read
// from the block where they are needed, which is seldom but for kind.
inline char* write_orbit_line(char* p, const orbit_fields& fields, double theta, orbit_position at,
                              const line_block& block, int i, const char* step_text, std::size_t step_length) {
    // A draw is never negative: the unsigned remainder is the same, and cheaper.
    *p++ = static_cast<char>('0' + static_cast<uint32_t>(block.kind[i]) % 2);
    *p++ = ' ';
    std::memcpy(p, step_text, max_step_text);  // a fixed size copies without a call
    p += step_length;
    p = detail::write_coordinate(p, at.x);
    p = detail::write_coordinate(p, at.y);
    // 0.02 * jitter - theta is -theta + 0.02 * jitter to the last bit: a - b
    // is a + (-b), and a sum does not depend on the order of its terms.
    if (all_certain(block.angle_text[i], block.zx_text[i], block.zy_text[i])) [[likely]] {
        // The usual line: its three reals straight from their near texts, one test for all of them.
        p = jittered_field::write_near(p, block.angle_text[i]);
        *p++ = ' ';
        p = jittered_field::write_near_one_positive_digit(p, block.zx_text[i]);
        *p++ = ' ';
        p = jittered_field::write_near_one_positive_digit(p, block.zy_text[i]);
    } else {
        p = fields.angle.write(p, block.angle[i], block.angle_text[i], -theta);
        *p++ = ' ';
        p = fields.zx.write_one_positive_digit(p, block.zx[i], block.zx_text[i]);
        *p++ = ' ';
        p = fields.zy.write_one_positive_digit(p, block.zy[i], block.zy_text[i]);
    }
    std::memcpy(p, " 1\n", 3);
    return p + 3;
}

}  // namespace cuekit::orbitgen
