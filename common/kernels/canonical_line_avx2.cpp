// The canonical line and run matchers with their bytes classified 32 at a time. Only this
// file is compiled for AVX2, function by function, and the reader calls into
// it only when the processor says it has AVX2.

#include "read/canonical_line.h"
#include "read/canonical_run.h"

#if defined(__SSE2__)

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
    static constexpr bool values_in_batches = false;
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

// Eight blocks' bits (or eight numbers), a block to a lane, with the operators
// of the compilers' vector extensions. Where an intrinsic is needed it is the
// zero-masked form with all lanes kept: the plain forms trip a false
// uninitialised-use warning in some compilers' headers.
typedef uint64_t lanes __attribute__((vector_size(64)));

// Bits of `now` moved k places towards the end of the text: the top k bits of
// each block before come in below, for the first lane those of the last lane
// of `before`.
template <int k>
__attribute__((target("avx512bw"))) inline lanes after_lanes(lanes now, lanes before) {
    lanes previous = reinterpret_cast<lanes>(_mm512_maskz_alignr_epi64(0xFF, reinterpret_cast<__m512i>(now),
                                                                        reinterpret_cast<__m512i>(before), 7));
    return now << k | previous >> (64 - k);
}

__attribute__((target("avx512bw"))) inline lanes load_lanes(const uint64_t* p) {
    lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

__attribute__((target("avx512bw"))) inline void store_lanes(uint64_t* p, lanes v) { std::memcpy(p, &v, sizeof v); }

// derive_block for eight blocks at once: the same rules, with the block before
// each lane's in the lane below.
__attribute__((target("avx512bw"))) inline void derive_eight(const uint64_t (&classes)[6][8], block_history& h,
                                                             derived_blocks& d, std::size_t first) {
    lanes space = load_lanes(classes[0]), newline = load_lanes(classes[1]), digit = load_lanes(classes[2]);
    lanes minus = load_lanes(classes[3]), point = load_lanes(classes[4]), zero = load_lanes(classes[5]);
    lanes none = {};
    lanes h_separator = none + h.separator, h_digit = none + h.digit, h_minus = none + h.minus;
    lanes h_point = none + h.point, h_first_zero = none + h.first_zero, h_minus_zero = none + h.minus_zero;
    lanes h_run2 = none + h.run2, h_run4 = none + h.run4, h_run6 = none + h.run6;
    lanes h_point_near2 = none + h.point_near2, h_point_near4 = none + h.point_near4;

    lanes separator = space | newline;
    lanes field_start = after_lanes<1>(separator, h_separator);
    lanes after_minus = after_lanes<1>(minus, h_minus);
    lanes bad = ~(digit | separator | minus | point);
    bad |= separator & field_start;
    bad |= minus & ~field_start;
    bad |= after_minus & ~digit;
    bad |= point & field_start;
    lanes run2 = digit & after_lanes<1>(digit, h_digit);
    lanes run4 = run2 & after_lanes<2>(run2, h_run2);
    lanes run6 = run4 & after_lanes<4>(run2, h_run2);
    lanes run8 = run4 & after_lanes<4>(run4, h_run4);
    lanes run10 = run8 & after_lanes<8>(run2, h_run2);
    lanes real_end = after_lanes<7>(point, h_point);
    bad |= real_end & ~(space & after_lanes<1>(run6, h_run6));
    lanes point_near2 = point | after_lanes<1>(point, h_point);
    lanes point_near4 = point_near2 | after_lanes<2>(point_near2, h_point_near2);
    bad |= newline & (point_near4 | after_lanes<4>(point_near4, h_point_near4));
    lanes first_zero = (field_start | after_minus) & zero;
    bad |= after_lanes<1>(first_zero, h_first_zero) & digit;
    lanes minus_zero = after_minus & zero;
    bad |= after_lanes<1>(minus_zero, h_minus_zero) & separator;

    h.separator = separator[7];
    h.digit = digit[7];
    h.minus = minus[7];
    h.point = point[7];
    h.point_near2 = point_near2[7];
    h.point_near4 = point_near4[7];
    h.first_zero = first_zero[7];
    h.minus_zero = minus_zero[7];
    h.run2 = run2[7];
    h.run4 = run4[7];
    h.run6 = run6[7];
    store_lanes(d.space + first, space);
    store_lanes(d.newline + first, newline);
    store_lanes(d.real_end + first, real_end);
    store_lanes(d.bad + first, bad);
    store_lanes(d.long_run + first, run10);
    store_lanes(d.attention + first, bad | run10);
}

// The values of eight integer fields of at most eight bytes each (a sign
// included), starting at p + begin[i] and length[i] bytes long: as in
// two_field_values, the digits are moved to the top of their lane and summed in
// pairs, fours and eights.
__attribute__((target("avx512bw"))) inline lanes eight_field_values(const char* p, const uint32_t* begin,
                                                                    const uint32_t* length) {
    __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(begin));
    lanes text = reinterpret_cast<lanes>(_mm512_mask_i32gather_epi64(_mm512_setzero_si512(), 0xFF, at, p, 1));
    __m256i sizes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(length));
    lanes size = reinterpret_cast<lanes>(_mm512_maskz_cvtepu32_epi64(0xFF, sizes));
    lanes negative = (text & 0xFF) == '-';  // all ones or zero
    text >>= negative & 8;
    size += negative;  // the digits without the sign
    // A longer field's lane comes out wrong (the caller converts it anew), but
    // its shift stays within the lane.
    lanes digits = (text << (((8 - size) * 8) & 63)) & 0x0F0F0F0F0F0F0F0F;
    __m512i pairs = _mm512_maddubs_epi16(reinterpret_cast<__m512i>(digits), _mm512_set1_epi16(0x010A));
    __m512i fours = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00010064));
    lanes eights = reinterpret_cast<lanes>(_mm512_maskz_mul_epu32(0xFF, fours, _mm512_set1_epi64(10000))) +
                   (reinterpret_cast<lanes>(fours) >> 32);
    return (eights ^ negative) - negative;
}

// With AVX-512BW each class of all 64 bytes is one compare into a mask, and
// the rules are applied to eight blocks at once.
struct avx512_classes {
    static constexpr std::size_t group = 8;
    static constexpr bool values_in_batches = true;
    __attribute__((target("avx512bw,bmi,bmi2,popcnt"))) static void derive(const char* p, std::size_t first,
                                                                         std::size_t count, block_history& h,
                                                                         derived_blocks& d) {
        if (count < 8) {
            derive_blocks_one_by_one<avx512_classes>(p, first, count, h, d);
            return;
        }
        uint64_t classes[6][8];
        for (int i = 0; i < 8; ++i) {
            byte_classes c = of(p + 64 * (first + static_cast<std::size_t>(i)));
            classes[0][i] = c.space;
            classes[1][i] = c.newline;
            classes[2][i] = c.digit;
            classes[3][i] = c.minus;
            classes[4][i] = c.point;
            classes[5][i] = c.zero;
        }
        derive_eight(classes, h, d, first);
    }
    __attribute__((target("avx512bw,bmi,bmi2,popcnt"))) static void values(const char* p, canonical_run::line* lines,
                                                                         std::size_t n, const field_bounds& f) {
        std::size_t k = 0;
        for (; k + 8 <= n; k += 8) {
            lanes kinds = eight_field_values(p, f.kind_begin + k, f.kind_length + k);
            lanes times = eight_field_values(p, f.time_begin + k, f.time_length + k);
            for (std::size_t i = 0; i < 8; ++i) {
                lines[k + i].kind = static_cast<int32_t>(static_cast<uint32_t>(kinds[i]));
                lines[k + i].time = static_cast<int32_t>(static_cast<uint32_t>(times[i]));
            }
            for (std::size_t i = k; i < k + 8; ++i) {
                if ((f.kind_length[i] | f.time_length[i]) > 8) {  // beyond the lanes' eight bytes
                    lines[i].kind = field_value(p + f.kind_begin[i], f.kind_length[i]);
                    lines[i].time = field_value(p + f.time_begin[i], f.time_length[i]);
                }
            }
        }
        field_values_one_by_one<avx512_classes>(p, lines, k, n, f);
    }
    __attribute__((target("popcnt"))) static bool eight_spaces_then_reals(uint64_t spaces, uint64_t real_ends) {
        return eight_spaces_then_reals_by_count(spaces, real_ends);
    }
    __attribute__((target("avx512bw"))) static byte_classes of(const char* q) {
        __m512i b = _mm512_loadu_si512(q);
        auto equal = [b](char c) __attribute__((target("avx512bw"))) {
            return static_cast<uint64_t>(_mm512_cmpeq_epi8_mask(b, _mm512_set1_epi8(c)));
        };
        uint64_t digit = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(b, _mm512_set1_epi8('0')), _mm512_set1_epi8(10));
        return {equal(' '), equal('\n'), digit, equal('-'), equal('.'), equal('0')};
    }
    __attribute__((target("avx2"))) static void kind_and_time(const char* k, unsigned k_length, const char* t,
                                                              unsigned t_length, int32_t& kind, int32_t& time) {
        two_field_values(k, k_length, t, t_length, kind, time);
    }
};

__attribute__((target("avx2,bmi,bmi2,popcnt"))) std::size_t match_run_avx2(const char* p, const char* end,
                                                                    canonical_run::line* lines, std::size_t capacity) {
    derived_blocks d;
    field_bounds f;
    return match_run_with<avx2_classes>(p, end, lines, capacity, d, f);
}

__attribute__((target("avx512bw,bmi,bmi2,popcnt"))) std::size_t match_run_avx512(const char* p, const char* end,
                                                                          canonical_run::line* lines,
                                                                          std::size_t capacity) {
    derived_blocks d;
    field_bounds f;
    return match_run_with<avx512_classes>(p, end, lines, capacity, d, f);
}

std::size_t match_run_sse2(const char* p, const char* end, canonical_run::line* lines, std::size_t capacity) {
    return match_canonical_run(p, end, lines, capacity);
}

}  // namespace

std::vector<run_matcher> usable_run_matchers() {
    std::vector<run_matcher> usable = {match_run_sse2};
    bool bmi = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    if (bmi && __builtin_cpu_supports("avx2")) usable.push_back(match_run_avx2);
    if (bmi && __builtin_cpu_supports("avx512bw")) usable.push_back(match_run_avx512);
    return usable;
}

bool avx2_usable() { return __builtin_cpu_supports("avx2"); }

run_matcher best_run_matcher() {
    bool bmi = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    if (bmi && __builtin_cpu_supports("avx512bw")) return match_run_avx512;
    if (bmi && __builtin_cpu_supports("avx2")) return match_run_avx2;
    return match_run_sse2;
}

}  // namespace cuekit::detail

#endif
