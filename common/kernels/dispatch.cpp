// The choice of kernel table: the processor's flags, and the tests' override.

#include "kernels/dispatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/diagnostics.h"

namespace cuekit::detail {

bool processor_runs(const kernel_set& set) {
    switch (set.level) {
        case kernel_level::scalar:
        case kernel_level::sse2:
            return true;
        case kernel_level::avx2:
            // The AVX2 split takes the bytes of its masks out by rotations of
            // BMI2; the run matcher counts bits and clears the lowest.
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                   __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
        case kernel_level::avx512:
            // With the AVX2 line matcher, the AVX2 conversion compiled for
            // AVX-512VL, and the byte compress of VBMI2; for the run matcher's
            // classes the byte permutes of VBMI and the bit matrix product of
            // GFNI, and for eight lines at once the bit counts of VPOPCNTDQ and
            // the leading zeros of CD. Every processor with VBMI2 so far has
            // all of them.
            return processor_runs(avx2_kernels) && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi2") &&
                   __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("gfni") &&
                   __builtin_cpu_supports("avx512vpopcntdq") && __builtin_cpu_supports("avx512cd");
    }
    return false;
}

std::vector<const kernel_set*> runnable_kernel_sets() {
    std::vector<const kernel_set*> runnable;
    for (const kernel_set* set : all_kernel_sets) {
        if (processor_runs(*set)) runnable.push_back(set);
    }
    return runnable;
}

namespace {

const kernel_set& chosen_kernels() {
    const char* asked = std::getenv("CUEKIT_KERNELS");
    if (asked == nullptr || *asked == '\0') return *runnable_kernel_sets().back();
    for (const kernel_set* set : all_kernel_sets) {
        if (std::strcmp(asked, set->name) != 0) continue;
        if (processor_runs(*set)) return *set;
        print_message("CUEKIT_KERNELS=%s: this processor cannot run the %s kernels", asked, set->name);
        std::exit(2);
    }
    print_message("CUEKIT_KERNELS=%s: no such kernels (scalar, sse2, avx2 or avx512)", asked);
    std::exit(2);
}

}  // namespace

const kernel_set& active_kernels() {
    static const kernel_set& active = chosen_kernels();
    return active;
}

}  // namespace cuekit::detail
