#pragma once

#include <string>

#include "bench_case.h"

namespace cuekit::bench {

// Checks the outputs of a case, then times its contestants interleaved,
// `repeats` runs each, and forms its ratios. Work files go to work_dir.
void measure_case(bench_case& c, int repeats, const std::string& work_dir);

}  // namespace cuekit::bench
