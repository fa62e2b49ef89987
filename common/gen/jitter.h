#pragma once

// The generators' random term, exactly as the plain expression forms it.

#include <cmath>
#include <cstdlib>

namespace cuekit {

// The generators' random term: the cosine of a rand() value spread over 0 to pi,
// so 1 for a draw of 0 and -1 for a draw of RAND_MAX. One jitter takes one draw.
inline double jitter_of(int draw) { return std::cos(draw / 2147483647.0 * 3.141592653589793); }

inline double draw_jitter() { return jitter_of(std::rand()); }

}  // namespace cuekit
