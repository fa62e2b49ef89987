#include "kernels/scan_variants.h"

#include "read/numbers/entry_numbers.h"
#include "read/newline_count.h"
#include "read/token_split.h"

namespace cuekit::detail {

namespace {

#if defined(__SSE2__)
constexpr scan_variant sse2{"sse2", split_tokens_sse2, count_newlines, nullptr};
constexpr scan_variant avx2{"avx2", split_tokens_avx2, count_newlines_avx2, split_and_convert_avx2};
constexpr scan_variant avx512{"avx512", split_tokens_avx512, count_newlines_avx512, nullptr};

// The AVX2 split takes the bytes of its masks out by rotations of BMI2.
bool has_avx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2"); }

bool has_avx512() {
    return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2") &&
           __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
}
#else
constexpr scan_variant plain{"plain", nullptr, count_newlines, nullptr};
#endif

}  // namespace

scan_variant best_scan_variant() {
#if defined(__SSE2__)
    if (has_avx512()) return avx512;
    if (has_avx2()) return avx2;
    return sse2;
#else
    return plain;
#endif
}

std::vector<scan_variant> usable_scan_variants() {
#if defined(__SSE2__)
    std::vector<scan_variant> usable = {sse2};
    if (has_avx2()) usable.push_back(avx2);
    if (has_avx512()) usable.push_back(avx512);
    return usable;
#else
    return {plain};
#endif
}

}  // namespace cuekit::detail
