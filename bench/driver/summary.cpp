/*
 * Reduces repeated measurements to their median, extremes and relative spread, working on a sorted
 * copy.
 */
#include "summary.h"

#include <algorithm>

namespace cuekit::bench {

summary summarize(std::vector<double> values) {
    summary s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    s.count = static_cast<int>(n);
    s.low = values.front();
    s.high = values.back();
    // 1, 2, 4, 10 gives (2 + 4) / 2 = 3.
    s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return s;
}

// A zero median, as from no values, yields 0 instead of a division by zero.
double spread_percent(const summary& s) { return s.median > 0 ? (s.high - s.low) / s.median * 100 : 0; }

}  // namespace cuekit::bench
