#include "kernels/scan_variants.h"

#include "read/numbers/entry_numbers.h"
#include "read/newline_count.h"
#include "read/token_split.h"

namespace cuekit::detail {

namespace {

constexpr scan_variant sse2{"sse2", split_tokens_sse2, count_newlines, nullptr};
constexpr scan_variant avx2{"avx2", split_tokens_avx2, count_newlines_avx2, split_and_convert_avx2};

// The AVX2 split takes the bytes of its masks out by rotations of BMI2.
bool has_avx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2"); }

}  // namespace

scan_variant best_scan_variant() {
    if (has_avx2()) return avx2;
    return sse2;
}

std::vector<scan_variant> usable_scan_variants() {
    std::vector<scan_variant> usable = {sse2};
    if (has_avx2()) usable.push_back(avx2);
    return usable;
}

}  // namespace cuekit::detail
