// The ranges of the fields of canonical lines with AVX-512. The fields after
// a line's time are ten runs of digits (d, x, y, three reals of two runs each
// and flag), found at once from the line's 64 bytes: byte permutes put each
// run's digits at the top of a 64-bit lane, and one multiply-add chain sums
// eight lanes. The keys of a line then go into lanes of running minimums and
// maximums, with no scalar work per field.

#include <immintrin.h>

// GCC 12 takes the undefined vectors that its own AVX-512 intrinsics start
// from (_mm512_undefined_epi32) for uninitialised values once they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "canonical_ranges.h"

namespace cuekit::cuestats {

namespace {

constexpr unsigned lanes = 8;

// Bytes of a vector: each lane's eight bytes are `of[lane]`.
struct lane_bytes {
    alignas(64) std::int8_t byte[64];
    constexpr explicit lane_bytes(const std::int8_t (&of)[lanes]) : byte{} {
        for (unsigned i = 0; i < 64; ++i) byte[i] = of[i / 8];
    }
};

// Which run of digits each lane takes. The runs, in order: 0 d, 1 x, 2 y,
// 3 and 4 angle's digits before and after its point, 5 and 6 zx's, 7 and 8
// zy's, 9 flag. The first vector has the integers and the digits before the
// points (in the order of canonical_ranges::field, so that the signs of runs
// 0, 1, 2, 3, 5, 7, 9 fall into lanes 0 to 6); the second the digits after the
// points, in the lanes of their reals. Lane 7, and the second's other lanes,
// are not used.
constexpr lane_bytes first_runs({0, 1, 2, 3, 5, 7, 9, 9});
constexpr lane_bytes second_runs({4, 4, 4, 4, 6, 8, 8, 8});
constexpr std::uint64_t second_used = 0x0000FFFFFF000000;  // the bytes of lanes 3 to 5
constexpr std::uint64_t signed_runs = 0b1010101111;        // runs 0, 1, 2, 3, 5, 7, 9

struct constants {
    alignas(64) std::int8_t position[64];  // i
    alignas(64) std::int8_t lane_back[64];  // the place of each byte of a lane, counted from its end: -8 to -1
    constexpr constants() : position{}, lane_back{} {
        for (int i = 0; i < 64; ++i) {
            position[i] = static_cast<std::int8_t>(i);
            lane_back[i] = static_cast<std::int8_t>(i % 8 - 8);
        }
    }
};
constexpr constants bytes;

#define CUEKIT_AVX512_RANGES __attribute__((target("avx512bw,avx512vbmi,avx512vbmi2,bmi2")))

// The values of the runs `which` chooses, each of at most eight digits: for
// lane j, the digits from starts[which[j]] to ends[which[j]], read at the top
// of the lane, then summed in pairs, fours and eights. `used` leaves the other
// lanes zero.
CUEKIT_AVX512_RANGES inline __m512i run_values(__m512i text, __m512i starts, __m512i ends, __m512i which,
                                               __mmask64 used) {
    __m512i end = _mm512_permutexvar_epi8(which, ends);
    __m512i start = _mm512_permutexvar_epi8(which, starts);
    __m512i from = _mm512_add_epi8(end, _mm512_load_si512(bytes.lane_back));
    __mmask64 digit = _mm512_mask_cmpge_epi8_mask(used, from, start);  // signed: before the text is negative
    __m512i digits = _mm512_and_si512(_mm512_maskz_permutexvar_epi8(digit, from, text), _mm512_set1_epi8(0x0F));
    __m512i pairs = _mm512_maddubs_epi16(digits, _mm512_set1_epi16(0x010A));  // 10 * first + second
    __m512i fours = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00010064));  // 100 * first + second
    return _mm512_add_epi64(_mm512_mul_epu32(fours, _mm512_set1_epi64(10000)), _mm512_srli_epi64(fours, 32));
}

// Whether some run `which` chooses has more than eight digits.
CUEKIT_AVX512_RANGES inline bool has_long_run(__m512i starts, __m512i ends, __m512i which) {
    __m512i lengths = _mm512_sub_epi8(_mm512_permutexvar_epi8(which, ends), _mm512_permutexvar_epi8(which, starts));
    return _mm512_cmpgt_epi8_mask(lengths, _mm512_set1_epi8(8)) != 0;
}

}  // namespace

CUEKIT_AVX512_RANGES void canonical_run_ranges_avx512(const canonical_run& run, canonical_ranges& ranges) {
    const __m512i position = _mm512_load_si512(bytes.position);
    const __m512i first = _mm512_load_si512(first_runs.byte);
    const __m512i second = _mm512_load_si512(second_runs.byte);
    const __m512i micro = _mm512_setr_epi64(1, 1, 1, 1000000, 1000000, 1000000, 1, 1);
    __m512i lowest = _mm512_set1_epi64(INT64_MAX), highest = _mm512_set1_epi64(INT64_MIN);
    for (std::size_t k = 0; k < run.count; ++k) {
        const canonical_run::line& line = run.lines[k];
        const char* time_end = run.begin + line.time_end;
        unsigned length = line.end - line.time_end;  // from the blank before d to the line feed, included
        if (length > 64) [[unlikely]] {
            ranges.add_line(time_end);  // a line whose fields do not fit the lanes
            continue;
        }
        __m512i text = _mm512_loadu_si512(time_end);
        std::uint64_t inside = (std::uint64_t{2} << (length - 2)) - 1;  // before the line feed
        std::uint64_t minus = _mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8('-'));
        std::uint64_t digit = inside & ~minus & ~_mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8(' ')) &
                              ~_mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8('.'));
        std::uint64_t run_start = digit & ~(digit << 1);
        std::uint64_t run_end = (digit << 1) & ~digit;  // one past each run, the line feed's place the last
        // The runs' places, in order, a byte each.
        __m512i starts = _mm512_maskz_compress_epi8(run_start, position);
        __m512i ends = _mm512_maskz_compress_epi8(run_end, position);
        if (has_long_run(starts, ends, first)) [[unlikely]] {
            ranges.add_line(time_end);  // a line whose fields do not fit the lanes
            continue;
        }
        // A sign stands right before the start of its run: one bit a run,
        // then one a lane of the first vector.
        auto negative = static_cast<__mmask8>(_pext_u64(_pext_u64(minus << 1, run_start), signed_runs));
        __m512i whole = run_values(text, starts, ends, first, ~std::uint64_t{0});
        __m512i fraction = run_values(text, starts, ends, second, second_used);
        __m512i value = _mm512_add_epi64(_mm512_mul_epu32(whole, micro), fraction);
        // Twice the signed value, less one for a negative zero (a real's -0.000000).
        __m512i doubled = _mm512_mask_sub_epi64(_mm512_add_epi64(value, value), negative, _mm512_setzero_si512(),
                                                _mm512_add_epi64(value, value));
        __mmask8 negative_zero = _mm512_mask_cmpeq_epi64_mask(negative, value, _mm512_setzero_si512());
        __m512i key = _mm512_mask_sub_epi64(doubled, negative_zero, doubled, _mm512_set1_epi64(1));
        lowest = _mm512_min_epi64(lowest, key);
        highest = _mm512_max_epi64(highest, key);
    }
    alignas(64) std::int64_t low[lanes], high[lanes];
    _mm512_store_si512(low, lowest);
    _mm512_store_si512(high, highest);
    for (int f = 0; f < canonical_ranges::fields; ++f) ranges.add_range(f, low[f], high[f]);
}

}  // namespace cuekit::cuestats
