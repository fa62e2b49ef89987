#include "cuekit/jittered_field.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "cuekit/entry_writer.h"
#include "cuekit/jitter.h"
#include "decimal_digits.h"

namespace cuekit {

namespace {

// Printed text is only taken from a near value below this: its whole part then
// fits 32 bits, after a carry too (and no value this large is ever certain
// anyway, see below).
constexpr double largest_near = 2147483648.0;

// Kept out of line: it is rarely taken.
[[gnu::noinline]] char* write_exact(char* p, double value) { return format_real(p, value); }

}  // namespace

// cos(draw / (2^31 - 1) * pi) is -sin(y) for y = draw * pi / (2^31 - 1) - pi/2,
// |y| <= pi/2, taken by its Taylor series to the 17th power. The series
// alternates with falling terms, so what is left out is below its first term,
// y^19 / 19! < 4.4e-14. The rounding of the dozen operations below adds a few
// units of 2^-53, and y itself differs from the plain expression's angle by a
// few units of 2^-52 (which moves a cosine by no more). Together well under
// 1e-13; the bound used is twice that, and a sweep checks every draw.
double near_jitter(int draw) {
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

// How far the exact value E = fl(o + fl(s J)) can lie from the near value
// N = fl(o + fl(s C)), where J is the jitter, C the near jitter and
// |J - C| <= d (d = near_jitter_error); the same holds without o.
//
// - Each product rounds by at most 2^-53 of itself, and |J|, |C| <= 1 + d, so
//   |fl(s J) - fl(s C)| <= |s| (d + 2^-51).
// - Each sum rounds by at most 2^-53 of its result, so
//   |E - N| <= |s| (d + 2^-51) + 2^-53 (|E| + |N|), which gives
//   |E - N| <= (1 + 2^-52) (|s| (d + 2^-51) + 2^-52 |N|).
//
// In millionths that is the term slack (computed with a spare factor, which
// also covers products that fall into the subnormal range, where the rounding
// is absolute but below 2^-1074) plus |N| 10^6 2^-51, twice the part that grows
// with N. A further 2^-30 millionths covers the rounding inside write_certain.
jittered_field::jittered_field(double scale)
    : scale_(scale), offset_(0.0), has_offset_(false), term_slack_(std::fabs(scale) * (near_jitter_error + 0x1p-51) * 2e6) {}

jittered_field::jittered_field(double scale, double offset)
    : scale_(scale), offset_(offset), has_offset_(true), term_slack_(std::fabs(scale) * (near_jitter_error + 0x1p-51) * 2e6) {}

void jittered_field::near_terms(const int* draws, double* terms, int n) const {
    for (int i = 0; i < n; ++i) terms[i] = scale_ * near_jitter(draws[i]);
}

double jittered_field::exact_value(int draw) const {
    double term = scale_ * jitter_of(draw);
    return has_offset_ ? offset_ + term : term;
}

double jittered_field::exact_value(int draw, double offset) const { return offset + scale_ * jitter_of(draw); }

char* jittered_field::write(char* p, int draw, double term) const {
    char* end = write_certain(p, has_offset_ ? offset_ + term : term);
    return end ? end : write_exact(p, exact_value(draw));
}

char* jittered_field::write(char* p, int draw, double term, double offset) const {
    char* end = write_certain(p, offset + term);
    return end ? end : write_exact(p, exact_value(draw, offset));
}

// Certain means: every value within the slack of near prints the same text.
// A NaN or infinite near value (from a NaN or infinite offset or scale) fails
// every test below.
char* jittered_field::write_certain(char* p, double near) const {
    double magnitude = std::fabs(near);
    double slack = term_slack_ + magnitude * (1e6 * 0x1p-51) + 0x1p-30;
    // Farther from zero than the slack: the exact value has the same sign.
    if (!(magnitude * 1e6 > slack && magnitude < largest_near)) return nullptr;

    // magnitude = whole + fraction, both exact: dropping the integer bits of a
    // double is exact. fraction * 10^6 is below 2^20, so its rounding is at
    // most 2^-34 millionths, and its integer part splits off exactly again.
    auto whole = static_cast<int64_t>(magnitude);
    double fraction = magnitude - static_cast<double>(whole);
    double micros = fraction * 1e6;
    auto micro_part = static_cast<int64_t>(micros);
    double rest = micros - static_cast<double>(micro_part);
    // Farther than the slack from the midpoint between two six-decimal texts:
    // the exact value rounds the same way. A value exactly at a midpoint (where
    // "%f" rounds to even) never passes.
    if (!(std::fabs(rest - 0.5) > slack)) return nullptr;

    auto units = static_cast<uint32_t>(whole);
    auto decimals = static_cast<uint32_t>(micro_part) + (rest > 0.5 ? 1u : 0u);
    // micros may have rounded up to 10^6, or rounding carries: into the units.
    if (decimals >= 1000000) {
        ++units;
        decimals -= 1000000;
    }

    *p = '-';
    p += std::signbit(near) ? 1 : 0;
    if (units < 100) {
        // Both digits from the pair table, one too many below 10: the point
        // then overwrites the extra one.
        bool one_digit = units < 10;
        std::memcpy(p, detail::digit_pairs + 2 * units + one_digit, 2);
        p += 2 - one_digit;
    } else {
        int n = detail::count_digits(units);
        detail::put_digits(p, units, n);
        p += n;
    }
    *p = '.';
    detail::put_six_digits(p + 1, decimals);
    return p + 7;
}

}  // namespace cuekit
