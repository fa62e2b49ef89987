/*
 * Chooses the routine that gathers the value ranges of a run of canonical lines, and defines the
 * plain one, which goes line by line.
 */
#include "canonical_ranges.h"

#include "kernels/dispatch.h"

namespace cuekit::cuestats {

void canonical_run_ranges_plain(const canonical_run& run, canonical_ranges& ranges) {
    for (std::size_t k = 0; k < run.count; ++k) ranges.add_line(run.begin + run.lines[k].time_end);
}

bool processor_runs_avx512_ranges() {
    return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2");
}

run_ranges chosen_run_ranges() {
    detail::kernel_level level = detail::active_kernels().level;
    // The level alone is not enough: if the processor lacks one of the tested features, the choice
    // falls through to the tests below.
    if (level == detail::kernel_level::avx512 && processor_runs_avx512_ranges()) return canonical_run_ranges_avx512;
    if (level >= detail::kernel_level::avx2) return canonical_run_ranges_avx2;
    return canonical_run_ranges_plain;
}

}  // namespace cuekit::cuestats
