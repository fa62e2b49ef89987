// The canonical line and run matchers with their bytes classified 32 at a time. Only this
// file is compiled for AVX2, function by function, and the reader calls into
// it only when the processor says it has AVX2.

#include "read/canonical_line.h"
#include "read/canonical_run.h"

#include <immintrin.h>

#include <cstring>
#include <vector>

namespace cuekit::detail {

namespace {

__attribute__((target("avx2"))) inline uint64_t bits_of(__m256i low, __m256i high) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(low))) |
           static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

__attribute__((target("avx2"))) inline uint64_t equal_bits(__m256i low, __m256i high, char c) {
    __m256i v = _mm256_set1_epi8(c);
    return bits_of(_mm256_cmpeq_epi8(low, v), _mm256_cmpeq_epi8(high, v));
}

__attribute__((target("avx2"))) inline __m256i digit_bytes(__m256i b) {
    // Signed compares: bytes from 0x80 up are negative, so never digits.
    return _mm256_and_si256(_mm256_cmpgt_epi8(b, _mm256_set1_epi8('0' - 1)),
                            _mm256_cmpgt_epi8(_mm256_set1_epi8('9' + 1), b));
}

__attribute__((target("avx2"))) inline byte_classes classify_bytes_avx2(const char* p) {
    __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    return {equal_bits(low, high, ' '),   equal_bits(low, high, '\n'), bits_of(digit_bytes(low), digit_bytes(high)),
            equal_bits(low, high, '-'),   equal_bits(low, high, '.'),  equal_bits(low, high, '0')};
}

}  // namespace

__attribute__((target("avx2"))) bool match_canonical_line_avx2(const char* p, canonical_fields& where) {
    return match_classified_line(p, classify_bytes_avx2(p), where);
}

namespace {

// For two fields of 1 to 8 digits (kind and time), the byte shuffle that moves
// each field's digits to the top of its half of a vector, zeros coming in below.
struct digit_shuffles {
    alignas(16) uint8_t mask[9][9][16];
    constexpr digit_shuffles() : mask{} {
        for (int k = 0; k < 9; ++k) {
            for (int t = 0; t < 9; ++t) {
                for (int j = 0; j < 8; ++j) {
                    mask[k][t][j] = j >= 8 - k ? static_cast<uint8_t>(j - (8 - k)) : 0x80;
                    mask[k][t][8 + j] = j >= 8 - t ? static_cast<uint8_t>(8 + j - (8 - t)) : 0x80;
                }
            }
        }
    }
};
constexpr digit_shuffles shuffles;

// The values of two integer fields of at most eight digits each (after an
// optional sign), in the two halves of one vector: the digits are moved to the
// top of their half and summed in pairs, fours and eights.
__attribute__((target("avx2"))) inline void two_field_values(const char* k, unsigned k_length, const char* t,
                                                             unsigned t_length, int32_t& kind, int32_t& time) {
    bool k_negative = *k == '-', t_negative = *t == '-';
    unsigned k_digits = k_length - k_negative, t_digits = t_length - t_negative;
    if ((k_digits | t_digits) > 8) {
        kind = short_field_value(k, k_length);
        time = short_field_value(t, t_length);
        return;
    }
    __m128i text = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k + k_negative));
    text = _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(text), reinterpret_cast<const double*>(t + t_negative)));
    __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(shuffles.mask[k_digits][t_digits]));
    __m128i digits = _mm_and_si128(_mm_shuffle_epi8(text, mask), _mm_set1_epi8(0x0F));
    __m128i pairs = _mm_maddubs_epi16(digits, _mm_set1_epi16(0x010A));     // 10 * first + second
    __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));     // 100 * first + second
    __m128i eights = _mm_add_epi64(_mm_mul_epu32(fours, _mm_set1_epi64x(10000)), _mm_srli_epi64(fours, 32));
    uint32_t k_value = static_cast<uint32_t>(_mm_cvtsi128_si32(eights));
    uint32_t t_value = static_cast<uint32_t>(_mm_extract_epi32(eights, 2));
    kind = static_cast<int32_t>(k_negative ? 0u - k_value : k_value);
    time = static_cast<int32_t>(t_negative ? 0u - t_value : t_value);
}

struct avx2_classes {
    static constexpr std::size_t group = 4;
    __attribute__((target("avx2,bmi,bmi2,popcnt"))) static void derive(const char* p, std::size_t first,
                                                                     std::size_t count, block_history& h,
                                                                     derived_blocks& d) {
        derive_blocks_one_by_one<avx2_classes>(p, first, count, h, d);
    }

    __attribute__((target("popcnt"))) static bool eight_spaces_then_reals(uint64_t spaces, uint64_t real_ends) {
        return eight_spaces_then_reals_by_count(spaces, real_ends);
    }
    __attribute__((target("avx2"))) static byte_classes of(const char* q) { return classify_bytes_avx2(q); }
    __attribute__((target("avx2"))) static void kind_and_time(const char* k, unsigned k_length, const char* t,
                                                              unsigned t_length, int32_t& kind, int32_t& time) {
        two_field_values(k, k_length, t, t_length, kind, time);
    }
};

__attribute__((target("avx2,bmi,bmi2,popcnt"))) std::size_t match_run_avx2(const char* p, const char* end,
                                                                    canonical_run::line* lines, std::size_t capacity) {
    derived_blocks d;
    return match_lines_with<avx2_classes>(p, end, lines, capacity, d);
}

std::size_t match_run_sse2(const char* p, const char* end, canonical_run::line* lines, std::size_t capacity) {
    return match_canonical_run(p, end, lines, capacity);
}

}  // namespace

std::vector<run_matcher> usable_run_matchers() {
    std::vector<run_matcher> usable = {match_run_sse2};
    bool bmi = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    if (bmi && __builtin_cpu_supports("avx2")) usable.push_back(match_run_avx2);
    return usable;
}

bool avx2_usable() { return __builtin_cpu_supports("avx2"); }

run_matcher best_run_matcher() {
    bool bmi = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    if (bmi && __builtin_cpu_supports("avx2")) return match_run_avx2;
    return match_run_sse2;
}

}  // namespace cuekit::detail

