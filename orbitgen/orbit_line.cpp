// orbitgen's positions on the circle: libm's, and the near ones worked out
// many at a time (their bound: docs/design.md).

#include "orbit_line.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>


namespace cuekit::orbitgen {

namespace {

constexpr double half_pi = 1.5707963267948966;
constexpr double radius = 50;

}  // namespace

orbit_position exact_position_of(double theta) {
    double phi = theta - half_pi;
    return {static_cast<int32_t>(radius * std::cos(phi)), static_cast<int32_t>(radius * std::sin(phi))};
}

namespace {

// pi/2 in three parts: P1 to 23 bits (a multiple of 2^-22), P2 to 21 bits (a
// multiple of 2^-44), P3 the double nearest to the rest, which leaves out
// less than 1e-31.
constexpr double pi_half_1 = 0x1.921fb4p+0;
constexpr double pi_half_2 = 0x1.4442dp-24;
constexpr double pi_half_3 = 0x1.8469898cc5170p-48;
constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
constexpr double largest_near_phi = 0x1p30;
// Adding and taking away 1.5 * 2^52 rounds a double below 2^51 to an integer.
constexpr double round_to_integer = 0x1.8p52;

// 50 cos(phi) and 50 sin(phi) for |phi| < 2^30: phi reduced by k pi/2 in three
// exact steps and a rounded one, then the Taylor series of sin and cos of the
// rest, within near_position_error of libm's values (docs/design.md, "The
// generators' error bounds").
[[gnu::always_inline]] inline void near_position(double theta, double& near_x, double& near_y) {
    double phi = theta - half_pi;
    // Only double arithmetic, quiet comparisons and choices between values
    // already computed, so that the loop over many angles vectorizes. Out of
    // range the arithmetic gives nonsense, which times NaN turns into NaN.
    bool in_range = std::isless(std::fabs(phi), largest_near_phi);  // false for NaN
    double k = (phi * two_over_pi + round_to_integer) - round_to_integer;
    double a = phi - k * pi_half_1;
    double b = a - k * pi_half_2;
    double r = b - k * pi_half_3;
    double z = r * r;
    double sin_r = r + r * z * (-1.0 / 6.0 + z * (1.0 / 120.0 + z * (-1.0 / 5040.0 + z * (1.0 / 362880.0 +
                   z * (-1.0 / 39916800.0 + z * (1.0 / 6227020800.0 + z * (-1.0 / 1307674368000.0)))))));
    double cos_r = 1.0 - 0.5 * z + z * z * (1.0 / 24.0 + z * (-1.0 / 720.0 + z * (1.0 / 40320.0 +
                   z * (-1.0 / 3628800.0 + z * (1.0 / 479001600.0 + z * (-1.0 / 87178291200.0 +
                   z * (1.0 / 20922789888000.0)))))));
    // cos(k pi/2 + r) and sin(k pi/2 + r) by the quadrant k mod 4, found as a
    // double: k/4 - 0.375 is never halfway between integers, so it rounds to
    // floor(k/4).
    double quadrant = k - 4.0 * ((k * 0.25 - 0.375 + round_to_integer) - round_to_integer);
    bool odd = (quadrant == 1.0) | (quadrant == 3.0);
    double c = odd ? sin_r : cos_r;
    double s = odd ? cos_r : sin_r;
    double c_sign = ((quadrant == 1.0) | (quadrant == 2.0)) ? -1.0 : 1.0;
    double s_sign = std::isgreater(quadrant, 1.5) ? -1.0 : 1.0;
    double valid = in_range ? 1.0 : std::numeric_limits<double>::quiet_NaN();
    near_x = radius * (c * c_sign) * valid;
    near_y = radius * (s * s_sign) * valid;
}

// The near position and whether it settles the truncations, as
// position_of decides; where it does not, 0.0 is converted in its place, so
// that every conversion takes a value in range.
[[gnu::always_inline]] inline void settled_position(double theta, int32_t& x, int32_t& y) {
    double near_x, near_y;
    near_position(theta, near_x, near_y);
    bool x_settled = detail::settles_truncation(near_x), y_settled = detail::settles_truncation(near_y);
    bool settled = x_settled & y_settled;  // no branch, so that the loop vectorizes
    uint64_t keep = 0 - static_cast<uint64_t>(settled);
    near_x = std::bit_cast<double>(std::bit_cast<uint64_t>(near_x) & keep);
    near_y = std::bit_cast<double>(std::bit_cast<uint64_t>(near_y) & keep);
    auto settled_x = static_cast<int32_t>(near_x);
    x = settled ? settled_x : unsettled_x;
    y = static_cast<int32_t>(near_y);
}

void settled_positions_baseline(const double* theta, int32_t* x, int32_t* y, int n) {
    for (int i = 0; i < n; ++i) settled_position(theta[i], x[i], y[i]);
}

void near_positions_baseline(const double* theta, double* near_x, double* near_y, int n) {
    for (int i = 0; i < n; ++i) near_position(theta[i], near_x[i], near_y[i]);
}

#if defined(__x86_64__)
// The same loops with twice and four times the lanes; without fused
// multiply-adds they give the same doubles.
__attribute__((target("avx2"))) void near_positions_avx2(const double* theta, double* near_x, double* near_y, int n) {
    for (int i = 0; i < n; ++i) near_position(theta[i], near_x[i], near_y[i]);
}

__attribute__((target("avx2"))) void settled_positions_avx2(const double* theta, int32_t* x, int32_t* y, int n) {
    for (int i = 0; i < n; ++i) settled_position(theta[i], x[i], y[i]);
}

__attribute__((target("avx512f,avx512dq,avx512vl"))) void near_positions_avx512(const double* theta, double* near_x,
                                                                               double* near_y, int n) {
    for (int i = 0; i < n; ++i) near_position(theta[i], near_x[i], near_y[i]);
}

__attribute__((target("avx512f,avx512dq,avx512vl"))) void settled_positions_avx512(const double* theta, int32_t* x,
                                                                                  int32_t* y, int n) {
    for (int i = 0; i < n; ++i) settled_position(theta[i], x[i], y[i]);
}
#endif

}  // namespace

void near_positions(const double* theta, double* near_x, double* near_y, int n) {
#if defined(__x86_64__)
    switch (active_near_width()) {
        case near_width::avx512:
            return near_positions_avx512(theta, near_x, near_y, n);
        case near_width::avx2:
            return near_positions_avx2(theta, near_x, near_y, n);
        case near_width::baseline:
            break;
    }
#endif
    near_positions_baseline(theta, near_x, near_y, n);
}

void settled_positions(const double* theta, int32_t* x, int32_t* y, int n) {
#if defined(__x86_64__)
    switch (active_near_width()) {
        case near_width::avx512:
            return settled_positions_avx512(theta, x, y, n);
        case near_width::avx2:
            return settled_positions_avx2(theta, x, y, n);
        case near_width::baseline:
            break;
    }
#endif
    settled_positions_baseline(theta, x, y, n);
}

}  // namespace cuekit::orbitgen
