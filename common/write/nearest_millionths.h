#pragma once

// The whole part and the six decimals "%f" prints for a real below 1000, by
// one multiply in floating point, where the exact way (the 64-bit fraction
// times 10^6 and its remainder) takes twice the instructions and a longer
// chain. The one multiply is correct in all but a sliver of cases, and those
// it recognises.

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

namespace cuekit::detail {

// What "%f" prints of a real: its whole part and its decimals, a number of
// millionths below 10^6.
struct whole_and_micros {
    uint32_t whole;
    uint32_t micros;
};

// For 0 <= a < 1000 sets v to a rounded to the nearest millionth, ties to
// even, exactly as printf's "%f" rounds, and returns true; returns false for
// any other a (NaN too) and for the few below 1000 whose rounding it cannot
// vouch for, or that carry into the whole part.
//
// Why it is exact: let x be the exact product a * 10^6 (below 2^30) and t the
// double nearest to it. The conversion rounds t to the nearest integer n (in
// the processor's default mode, which no program of the suite changes), and
// t - n is exact (both lie on t's grid). If |t - n| < 1/2, then x lies
// strictly between n - 1/2 and n + 1/2 as well: those are doubles, and
// rounding to the nearest double never moves a value past a double, so
// x >= n + 1/2 would give t >= n + 1/2. Then n is the one integer nearest to
// x, and x is no tie. Only a t that is itself halfway between two integers
// is refused (true ties such as 0.0078125, and values whose product falls
// within a rounding of a half, such as the doubles nearest to 0.2761695):
// those take the exact way.
//
// The whole part w is a truncated. As w * 10^6 <= x < (w + 1) * 10^6, and
// both bounds are integers, w * 10^6 <= n <= (w + 1) * 10^6: the decimals
// n - w * 10^6 are below 10^6 unless the rounding carried into the whole
// part (0.9999996 and the like), which is left to the exact way too.
inline bool nearest_millionths(double a, whole_and_micros& v) {
    if (!(a < 1000.0)) return false;
    double t = a * 1e6;
    int32_t nearest = _mm_cvtsd_si32(_mm_set_sd(t));
    if (!(std::fabs(t - static_cast<double>(nearest)) < 0.5)) return false;
    uint32_t whole = static_cast<uint32_t>(_mm_cvttsd_si32(_mm_set_sd(a)));
    uint32_t micros = static_cast<uint32_t>(nearest) - whole * 1000000;
    if (micros >= 1000000) return false;
    v = {whole, micros};
    return true;
}

}  // namespace cuekit::detail
