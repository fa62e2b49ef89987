/*
 * Takes the first step in the 1-2-5 series that cuts the span into at most `wanted` intervals,
 * within a size limit, then counts its multiples from low to high.
 */
#include "axis_ticks.h"

#include <cmath>

namespace cuekit::cueplot {

axis_ticks ticks_for(double low, double high, int wanted) {
    double span = high - low;
    int64_t step = 1;
    // Steps grow 1, 2, 5, 10, 20, 50, ... until few enough ticks fit.
    for (int k = 0; span / static_cast<double>(step) > wanted && step < (int64_t{1} << 40); ++k) {
        // Multiplying before halving keeps this exact: 20 * 5 / 2 = 50.
        step = k % 3 == 0 ? step * 2 : k % 3 == 1 ? step * 5 / 2 : step * 2;
    }
    axis_ticks t;
    t.step = step;
    t.first = static_cast<int64_t>(std::ceil(low / static_cast<double>(step))) * step;
    t.count = 0;
    for (int64_t v = t.first; static_cast<double>(v) <= high && t.count < 2 * wanted + 2; v += step) ++t.count;
    return t;
}

}  // namespace cuekit::cueplot
