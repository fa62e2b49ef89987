#include "cuekit/jittered_field.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "cuekit/entry_writer.h"
#include "cuekit/jitter.h"

namespace cuekit {

namespace {

// cos(draw / (2^31 - 1) * pi) within 1e-13: -sin(y) for y = x - pi/2 by its
// Taylor series to the 17th power; the first term left out is below 5e-14.
inline double near_cos(int draw) {
    constexpr double step = 3.141592653589793 / 2147483647.0;
    constexpr double half_pi = 1.5707963267948966;
    double y = draw * step - half_pi;
    double z = y * y;
    // -1 + z/3! - z^2/5! + ... + z^8/17!, grouped in pairs so that the chain of
    // dependent operations stays short.
    double p01 = -1.0 + z * (1.0 / 6.0);
    double p23 = -1.0 / 120.0 + z * (1.0 / 5040.0);
    double p45 = -1.0 / 362880.0 + z * (1.0 / 39916800.0);
    double p67 = -1.0 / 6227020800.0 + z * (1.0 / 1307674368000.0);
    double p8 = -1.0 / 355687428096000.0;
    double z2 = z * z;
    double z4 = z2 * z2;
    double low = p01 + z2 * p23;
    double high = p45 + z2 * p67;
    return y * (low + z4 * (high + z4 * p8));
}

// The near value is used only while |value| < 1024: there a unit in the last
// place of the value is at most 2^-43 and of value * 1e6 at most 2^-23, so the
// near and the exact value lie less than 3e-7 apart in units of 1e-6. Keeping
// 1e-5 of such a unit away from every midpoint and from zero leaves room to spare.
constexpr double largest_fast_centre = 1000.0;
constexpr double largest_fast_scale = 1.0;
constexpr double clearance = 1e-5;

struct digit_pair_table {
    char pairs[100][2];
    constexpr digit_pair_table() : pairs() {
        for (int i = 0; i < 100; ++i) {
            pairs[i][0] = static_cast<char>('0' + i / 10);
            pairs[i][1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr digit_pair_table digit_pairs;

}  // namespace

jittered_field::jittered_field(double scale, double centre)
    : scale_(scale),
      centre_(centre),
      centred_(true),
      fast_(std::fabs(centre) <= largest_fast_centre && std::fabs(scale) <= largest_fast_scale) {}

jittered_field::jittered_field(double scale)
    : scale_(scale), centre_(0.0), centred_(false), fast_(std::fabs(scale) <= largest_fast_scale) {}

void jittered_field::near_values(const int* draws, double* near, int n) const {
    if (!fast_) {
        for (int i = 0; i < n; ++i) near[i] = std::numeric_limits<double>::quiet_NaN();
    } else if (centred_) {
        for (int i = 0; i < n; ++i) near[i] = centre_ + scale_ * near_cos(draws[i]);
    } else {
        for (int i = 0; i < n; ++i) near[i] = scale_ * near_cos(draws[i]);
    }
}

double jittered_field::exact_value(int draw) const {
    double jitter = jitter_of(draw);
    return centred_ ? centre_ + scale_ * jitter : scale_ * jitter;
}

char* jittered_field::write_exact(char* p, int draw) const { return format_real(p, exact_value(draw)); }

char* jittered_field::write(char* p, int draw, double near) const {
    // The digits are certain when near lies more than the clearance away from
    // every midpoint between two six-decimal values and from zero (NaN never is).
    double millionths = std::fabs(near) * 1e6;
    if (!(millionths > clearance && millionths < 2e9)) return write_exact(p, draw);
    auto whole = static_cast<std::uint32_t>(millionths);
    double fraction = millionths - whole;  // exact
    if (!(std::fabs(fraction - 0.5) > clearance)) return write_exact(p, draw);
    std::uint32_t rounded = whole + (fraction > 0.5 ? 1u : 0u);

    if (std::signbit(near)) *p++ = '-';
    std::uint32_t units = rounded / 1000000;
    std::uint32_t decimals = rounded % 1000000;
    if (units >= 1000) *p++ = static_cast<char>('0' + units / 1000);
    if (units >= 100) *p++ = static_cast<char>('0' + units / 100 % 10);
    if (units >= 10) *p++ = static_cast<char>('0' + units / 10 % 10);
    *p++ = static_cast<char>('0' + units % 10);
    *p++ = '.';
    std::uint32_t low = decimals % 10000;
    std::memcpy(p, digit_pairs.pairs[decimals / 10000], 2);
    std::memcpy(p + 2, digit_pairs.pairs[low / 100], 2);
    std::memcpy(p + 4, digit_pairs.pairs[low % 100], 2);
    return p + 6;
}

}  // namespace cuekit
