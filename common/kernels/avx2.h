#pragma once

// What the AVX-512 kernels take from the AVX2 ones: the line matcher, and the
// values of a line's kind and time by a byte shuffle.

#include <immintrin.h>

#include <cstdint>

#include "read/canonical_line.h"

namespace cuekit::detail {

// A whole canonical line at p, its 64 bytes classified 32 at a time.
bool match_line_avx2(const char* p, canonical_fields& where);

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
inline constexpr digit_shuffles shuffles;

// The values of two integer fields of at most eight digits each (after an
// optional sign), in the two halves of one vector: the digits are moved to the
// top of their half and summed in pairs, fours and eights.
__attribute__((target("avx2"))) inline void kind_and_time_avx2(const char* k, unsigned k_length, const char* t,
                                                             unsigned t_length, int32_t& kind, int32_t& time) {
    bool k_negative = *k == '-', t_negative = *t == '-';
    unsigned k_digits = k_length - k_negative, t_digits = t_length - t_negative;
    if ((k_digits | t_digits) > 8) [[unlikely]] {
        kind = field_value(k, k_length);
        time = field_value(t, t_length);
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

}  // namespace cuekit::detail
