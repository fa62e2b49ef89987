// The near jitter, the near texts of jittered fields and when they are
// certain (the bounds: docs/design.md, "The generators' error bounds").

#include "gen/jittered_field.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "cuekit/entry_writer.h"
#include "gen/jitter.h"
#include "kernels/dispatch.h"

namespace cuekit {

namespace {

// Printed text is only taken from a near value below this: its whole part then
// fits a 32-bit signed integer, after a carry too.
constexpr double largest_near = 2147483647.0;

}  // namespace

namespace {

// cos(draw / (2^31 - 1) * pi) as -sin(y), y = draw * pi / (2^31 - 1) - pi/2,
// by its Taylor series to y^17: within near_jitter_error for every draw
// (docs/design.md, "The generators' error bounds"; the draws sweep checks all).
[[gnu::always_inline]] inline double near_jitter_of(int draw) {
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

}  // namespace

double near_jitter(int draw) { return near_jitter_of(draw); }

// The exact value lies within term_slack + 2^-50 |near| 10^6 + 2^-30
// millionths of the near value (docs/design.md, "The generators' error bounds").
jittered_field::jittered_field(double scale)
    : scale_(scale), offset_(0.0), has_offset_(false), term_slack_(std::fabs(scale) * (near_jitter_error + 0x1p-51) * 2e6) {}

jittered_field::jittered_field(double scale, double offset)
    : scale_(scale), offset_(offset), has_offset_(true), term_slack_(std::fabs(scale) * (near_jitter_error + 0x1p-51) * 2e6) {}

bool jittered_field::one_positive_digit() const {
    double reach = std::fabs(scale_);
    double centre = has_offset_ ? offset_ : 0.0;
    return centre - reach > 1e-6 && centre + reach < 9.0;
}

bool jittered_field::one_digit() const {
    return std::fabs(has_offset_ ? offset_ : 0.0) + std::fabs(scale_) < 9.0 - 1e-6;
}

double jittered_field::exact_value(int draw) const {
    double term = scale_ * jitter_of(draw);
    return has_offset_ ? offset_ + term : term;
}

double jittered_field::exact_value(int draw, double offset) const { return offset + scale_ * jitter_of(draw); }

char* jittered_field::write_exact(char* p, double value) { return format_real(p, value); }

namespace {

// Certain means: every value within the slack of near prints the same text.
// Without branches, so that the loops below work on many values at once:
// comparisons become masks, choices between values already computed, and
// every conversion takes a value in range. (The file is compiled without
// trapping math, which only lets the compiler treat those operations as free
// of side effects; the results are the same doubles.) A NaN or infinite near
// value (from a NaN or infinite offset or scale) fails every test.
//
// The decimals' two triples come out the same either way: by doubles in the
// vector loops, where the lanes are doubles already, or by an integer
// multiply where the loop stays scalar (the baseline, whose instructions have
// no conversions of 64-bit lanes), which is cheaper there.
template <bool triples_by_doubles>
[[gnu::always_inline]] inline near_text settle_near(double near, double term_slack) {
    constexpr double round_to_integer = 0x1p52;  // adding and taking it away rounds below 2^51
    double magnitude = std::fabs(near);
    // |near| 10^6, rounded once: by at most 2^-53 of itself.
    double millionths = magnitude * 1e6;
    double slack = term_slack + millionths * 0x1p-50 + 0x1p-30;
    // Farther from zero than the slack: the exact value has the same sign.
    bool away_from_zero = std::isgreater(millionths, slack);
    bool in_range = std::isless(magnitude, largest_near);
    bool certain = away_from_zero & in_range;
    // What is converted stays in range: +0.0 where not certain (NaN included),
    // chosen with a mask of the bits.
    millionths = std::bit_cast<double>(std::bit_cast<uint64_t>(millionths) & (0 - static_cast<uint64_t>(certain)));

    // Below 2^51 the nearest integer r comes out exactly, and so does what is
    // left, |rest| <= 1/2. Farther than the slack from the midpoints either
    // side (r - 1/2 and r + 1/2), the exact value rounds to r as well;
    // 1/2 - |rest| rounds by at most 2^-54, far inside the slack's 2^-30. A
    // value exactly at a midpoint (where "%f" rounds to even) never passes.
    double rounded = (millionths + round_to_integer) - round_to_integer;
    double rest = millionths - rounded;
    certain = certain & std::isgreater(0.5 - std::fabs(rest), slack);
    // r = u 10^6 + d with d <= 999999 and u < 2^31, and r + 1/2 is exact
    // (r < 2^51): (r + 1/2) 10^-6 lies at least 5e-7 above u and below u + 1,
    // more than the product can be off (the double 10^-6 by 4.6e-17 of itself,
    // the rounding by 2^-53, of at most 2^31: 3.4e-7). It truncates to u,
    // without a division's latency. Then u 10^6 and d are exact.
    auto units = static_cast<int32_t>((rounded + 0.5) * 1e-6);
    double decimals = rounded - static_cast<double>(units) * 1e6;
    int32_t decimals_high, decimals_low;
    if constexpr (triples_by_doubles) {
        // The same way as the units: (d + 1/2) 10^-3, d <= 999999, lies at
        // least 5e-4 from an integer, far more than the product can be off.
        decimals_high = static_cast<int32_t>((decimals + 0.5) * 1e-3);
        decimals_low = static_cast<int32_t>(decimals - static_cast<double>(decimals_high) * 1e3);
    } else {
        auto d = static_cast<uint32_t>(decimals);
        decimals_high = static_cast<int32_t>(d / 1000);
        decimals_low = static_cast<int32_t>(d - d / 1000 * 1000);
    }
    // Put together in 64-bit lanes, the width of the doubles.
    uint64_t sign = std::bit_cast<uint64_t>(near) >> 32 & 0x80000000u;
    uint64_t low = sign | uint64_t{static_cast<uint32_t>(units)};
    uint64_t high = (uint64_t{static_cast<uint32_t>(decimals_high)} << 16 | uint64_t{static_cast<uint32_t>(decimals_low)}) |
                    (0 - uint64_t{!certain}) >> 32;
    return {low | high << 32};
}

}  // namespace

near_text jittered_field::settle(double near) const { return settle_near<false>(near, term_slack_); }

namespace {

// Blocks of near texts in two loops each: the near values, which the
// compiler vectorizes, then their texts, without branches. The same source
// compiled three times, for the processors every build runs on, for AVX2
// (twice the lanes) and for AVX-512; without fused multiply-adds all give the
// same doubles.
template <bool triples_by_doubles>
[[gnu::always_inline]] inline void fill_near_texts(double scale, double offset, bool has_offset, double term_slack,
                                                   const int* draws, const double* offsets, near_text* texts, int n) {
    constexpr int chunk = 64;
    double near[chunk];
    for (int from = 0; from < n; from += chunk) {
        int count = n - from < chunk ? n - from : chunk;
        if (offsets != nullptr) {
            for (int i = 0; i < count; ++i) near[i] = offsets[from + i] + scale * near_jitter_of(draws[from + i]);
        } else if (has_offset) {
            for (int i = 0; i < count; ++i) near[i] = offset + scale * near_jitter_of(draws[from + i]);
        } else {
            for (int i = 0; i < count; ++i) near[i] = scale * near_jitter_of(draws[from + i]);
        }
        for (int i = 0; i < count; ++i) texts[from + i] = settle_near<triples_by_doubles>(near[i], term_slack);
    }
}

void fill_near_texts_baseline(double scale, double offset, bool has_offset, double term_slack, const int* draws,
                              const double* offsets, near_text* texts, int n) {
    fill_near_texts<false>(scale, offset, has_offset, term_slack, draws, offsets, texts, n);
}

__attribute__((target("avx2"))) void fill_near_texts_avx2(double scale, double offset, bool has_offset,
                                                          double term_slack, const int* draws, const double* offsets,
                                                          near_text* texts, int n) {
    fill_near_texts<true>(scale, offset, has_offset, term_slack, draws, offsets, texts, n);
}

// Twice the lanes again, and half the instructions per value.
__attribute__((target("avx512f,avx512dq,avx512vl"))) void fill_near_texts_avx512(
    double scale, double offset, bool has_offset, double term_slack, const int* draws, const double* offsets,
    near_text* texts, int n) {
    fill_near_texts<true>(scale, offset, has_offset, term_slack, draws, offsets, texts, n);
}

// The width follows the kernels chosen for the reader, so that CUEKIT_KERNELS
// picks it too. Asked at the first use, not at start-up: a bad CUEKIT_KERNELS
// is then reported under the program's name, and --help still answers.
bool width_chosen = false;
near_width width = near_width::baseline;

bool processor_runs(near_width w) {
    switch (w) {
        case near_width::baseline:
            return true;
        case near_width::avx2:
            return detail::processor_runs(detail::avx2_kernels);
        case near_width::avx512:
            // The reader's AVX-512 kernels need more than these loops do.
            return detail::processor_runs(detail::avx512_kernels) && __builtin_cpu_supports("avx512f") &&
                   __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    }
    return false;
}

}  // namespace

near_width active_near_width() {
    if (!width_chosen) {
        detail::kernel_level level = detail::active_kernels().level;
        width = level >= detail::kernel_level::avx512 && processor_runs(near_width::avx512) ? near_width::avx512
                : level >= detail::kernel_level::avx2                                        ? near_width::avx2
                                                                                             : near_width::baseline;
        width_chosen = true;
    }
    return width;
}

bool use_near_width(near_width w) {
    if (!processor_runs(w)) return false;
    width = w;
    width_chosen = true;
    return true;
}

void jittered_field::near_texts(const int* draws, near_text* texts, int n) const {
    switch (active_near_width()) {
        case near_width::avx512:
            return fill_near_texts_avx512(scale_, offset_, has_offset_, term_slack_, draws, nullptr, texts, n);
        case near_width::avx2:
            return fill_near_texts_avx2(scale_, offset_, has_offset_, term_slack_, draws, nullptr, texts, n);
        case near_width::baseline:
            break;
    }
    fill_near_texts_baseline(scale_, offset_, has_offset_, term_slack_, draws, nullptr, texts, n);
}

void jittered_field::near_texts(const int* draws, const double* offsets, near_text* texts, int n) const {
    switch (active_near_width()) {
        case near_width::avx512:
            return fill_near_texts_avx512(scale_, 0.0, false, term_slack_, draws, offsets, texts, n);
        case near_width::avx2:
            return fill_near_texts_avx2(scale_, 0.0, false, term_slack_, draws, offsets, texts, n);
        case near_width::baseline:
            break;
    }
    fill_near_texts_baseline(scale_, 0.0, false, term_slack_, draws, offsets, texts, n);
}

}  // namespace cuekit
