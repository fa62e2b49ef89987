#pragma once

#include <vector>

namespace cuekit::bench {

// Median and spread of the repeated timings of one contestant.
struct summary {
    double median = 0;
    double low = 0;
    double high = 0;
    int count = 0;
};

summary summarize(std::vector<double> values);

// (high - low) / median, in percent: how far apart the runs lay.
double spread_percent(const summary& s);

}  // namespace cuekit::bench
