// The ranges of the fields of canonical lines with AVX2. A line's blanks,
// found at once, give every field's bounds, so no field waits for the one
// before it to be measured. Each field's first eight bytes (its sign, if any,
// and its digits) go into a 64-bit lane, shifted so that its digits end at the
// lane's top; one multiply-add chain sums four lanes, and the keys go into
// lanes of running minimums and maximums.

// The vector helpers below are always inlined into the one function compiled
// for AVX2; their vector values never cross a call, so the warning that
// passing them would change the ABI does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <immintrin.h>

#include "canonical_ranges.h"
#include "read/numbers/word_scan.h"

namespace cuekit::cuestats {

namespace {

#define CUEKIT_AVX2_RANGES __attribute__((target("avx2,bmi,bmi2")))

// The blanks among the 64 bytes from p, a bit each.
CUEKIT_AVX2_RANGES inline std::uint64_t blank_bits(const char* p) {
    const __m256i blank = _mm256_set1_epi8(' ');
    auto low = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), blank)));
    auto high = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), blank)));
    return std::uint64_t{high} << 32 | low;
}

// Four fields of at most eight bytes each, a sign included, from the texts at
// `at` with those lengths: their values, and all ones in the lanes of the
// negative ones.
struct four_values {
    __m256i value;
    __m256i negative;
};

CUEKIT_AVX2_RANGES inline four_values values_of(const char* const (&at)[4], __m256i lengths) {
    using detail::load_word;
    __m256i text = _mm256_set_epi64x(static_cast<long long>(load_word(at[3])), static_cast<long long>(load_word(at[2])),
                                     static_cast<long long>(load_word(at[1])), static_cast<long long>(load_word(at[0])));
    // The field's bytes to the top of the lane, zeros coming in below; the
    // bytes after it leave at the top.
    __m256i shift = _mm256_slli_epi64(_mm256_sub_epi64(_mm256_set1_epi64x(8), lengths), 3);
    text = _mm256_sllv_epi64(text, shift);
    __m256i sign = _mm256_cmpeq_epi8(text, _mm256_set1_epi8('-'));
    __m256i negative = _mm256_xor_si256(_mm256_cmpeq_epi64(sign, _mm256_setzero_si256()), _mm256_set1_epi64x(-1));
    __m256i digits = _mm256_and_si256(_mm256_andnot_si256(sign, text), _mm256_set1_epi8(0x0F));
    __m256i pairs = _mm256_maddubs_epi16(digits, _mm256_set1_epi16(0x010A));  // 10 * first + second
    __m256i fours = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010064));  // 100 * first + second
    __m256i value = _mm256_add_epi64(_mm256_mul_epu32(fours, _mm256_set1_epi64x(10000)), _mm256_srli_epi64(fours, 32));
    return {value, negative};
}

// Twice the signed value, less one for a negative zero (a real's -0.000000).
CUEKIT_AVX2_RANGES inline __m256i key_of(__m256i value, __m256i negative) {
    __m256i signed_value = _mm256_sub_epi64(_mm256_xor_si256(value, negative), negative);
    __m256i negative_zero = _mm256_and_si256(negative, _mm256_cmpeq_epi64(value, _mm256_setzero_si256()));
    return _mm256_add_epi64(_mm256_add_epi64(signed_value, signed_value), negative_zero);
}

CUEKIT_AVX2_RANGES inline void add_key(__m256i key, __m256i& lowest, __m256i& highest) {
    lowest = _mm256_blendv_epi8(lowest, key, _mm256_cmpgt_epi64(lowest, key));
    highest = _mm256_blendv_epi8(highest, key, _mm256_cmpgt_epi64(key, highest));
}

}  // namespace

CUEKIT_AVX2_RANGES void canonical_run_ranges_avx2(const canonical_run& run, canonical_ranges& ranges) {
    // The lanes: d, x, y, flag; angle, zx, zy and one not used.
    __m256i integers_lowest = _mm256_set1_epi64x(INT64_MAX), integers_highest = _mm256_set1_epi64x(INT64_MIN);
    __m256i reals_lowest = integers_lowest, reals_highest = integers_highest;
    for (std::size_t k = 0; k < run.count; ++k) {
        const canonical_run::line& line = run.lines[k];
        const char* p = run.begin + line.time_end;  // the blank before d
        unsigned length = line.end - line.time_end;   // to the line feed, included
        if (length > 64) [[unlikely]] {
            ranges.add_line(p);  // a line whose fields do not fit the lanes
            continue;
        }
        // The blanks before d (bit 0), x, y, angle, zx, zy and flag, then the line feed.
        std::uint64_t blanks = blank_bits(p) & ((std::uint64_t{2} << (length - 2)) - 1);
        unsigned at[8];
        at[0] = 0;
        for (int f = 1; f < 7; ++f) {
            blanks &= blanks - 1;
            at[f] = static_cast<unsigned>(std::countr_zero(blanks));
        }
        at[7] = length - 1;
        auto width = [&at](int f) { return static_cast<long long>(at[f + 1] - at[f] - 1); };
        // A real is its sign and digits before the point, the point, and six digits.
        __m256i integer_widths = _mm256_set_epi64x(width(6), width(2), width(1), width(0));
        __m256i whole_widths = _mm256_set_epi64x(1, width(5) - 7, width(4) - 7, width(3) - 7);
        __m256i long_field = _mm256_or_si256(_mm256_cmpgt_epi64(integer_widths, _mm256_set1_epi64x(8)),
                                             _mm256_cmpgt_epi64(whole_widths, _mm256_set1_epi64x(8)));
        if (!_mm256_testz_si256(long_field, long_field)) [[unlikely]] {
            ranges.add_line(p);  // a line whose fields do not fit the lanes
            continue;
        }
        const char* integer_text[4] = {p + at[0] + 1, p + at[1] + 1, p + at[2] + 1, p + at[6] + 1};
        const char* whole_text[4] = {p + at[3] + 1, p + at[4] + 1, p + at[5] + 1, p + at[5] + 1};
        const char* fraction_text[4] = {p + at[4] - 6, p + at[5] - 6, p + at[6] - 6, p + at[6] - 6};
        four_values i = values_of(integer_text, integer_widths);
        four_values w = values_of(whole_text, whole_widths);
        four_values f = values_of(fraction_text, _mm256_set1_epi64x(6));
        add_key(key_of(i.value, i.negative), integers_lowest, integers_highest);
        __m256i real = _mm256_add_epi64(_mm256_mul_epu32(w.value, _mm256_set1_epi64x(1000000)), f.value);
        add_key(key_of(real, w.negative), reals_lowest, reals_highest);
    }
    alignas(32) std::int64_t low[2][4], high[2][4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(low[0]), integers_lowest);
    _mm256_store_si256(reinterpret_cast<__m256i*>(high[0]), integers_highest);
    _mm256_store_si256(reinterpret_cast<__m256i*>(low[1]), reals_lowest);
    _mm256_store_si256(reinterpret_cast<__m256i*>(high[1]), reals_highest);
    using field = canonical_ranges::field;
    const field lane_field[2][3 + 1] = {{field::d, field::x, field::y, field::flag},
                                        {field::angle, field::zx, field::zy, field::fields}};
    for (int g = 0; g < 2; ++g) {
        for (int j = 0; j < 4; ++j) {
            field f = lane_field[g][j];
            if (f == field::fields) continue;
            ranges.add_range(f, low[g][j], high[g][j]);
        }
    }
}

}  // namespace cuekit::cuestats
