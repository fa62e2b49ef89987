#pragma once

#include <cstdint>

namespace cuekit::cueplot {

// Round tick values for an axis over [low, high]: multiples of a step of 1, 2
// or 5 times a power of ten (at least 1, since every coordinate and time of a
// script is an integer), about `wanted` of them.
struct axis_ticks {
    int64_t first;  // the first multiple of step at or above low
    int64_t step;
    int count;
};

axis_ticks ticks_for(double low, double high, int wanted);

}  // namespace cuekit::cueplot
