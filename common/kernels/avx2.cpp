// The AVX2 kernels (with BMI1, BMI2 and POPCNT): the bytes classified 32 at a
// time for the canonical line and run matchers, the token split by a table
// lookup, the line count; the numbers by the vector conversion of
// entry_numbers_avx2.cpp. Only these files are compiled for AVX2, function by
// function; dispatch.cpp hands them out only when the processor has it all.

// apply_line_rules (canonical_run.h) and quad_shift have no target of their
// own and are always inlined here into functions compiled for AVX2; their
// vector values never cross a call, so the warning that passing them would
// change the ABI does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <immintrin.h>

#include <cstdint>

#include "kernels/avx2.h"
#include "kernels/dispatch.h"
#include "kernels/token_split_avx2.h"
#include "read/canonical_line.h"
#include "read/canonical_run.h"
#include "read/newline_count.h"
#include "read/numbers/entry_numbers.h"
#include "read/token_split.h"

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

__attribute__((target("avx2"))) bool match_line_avx2(const char* p, canonical_fields& where) {
    return match_classified_line(p, classify_bytes_avx2(p), where);
}

namespace {

// Four blocks' bits, a block to a lane, with the operators of the compilers'
// vector extensions (as the AVX-512 kernels have eight).
typedef uint64_t quad __attribute__((vector_size(32)));

// Bits of `now` moved k places towards the end of the text: the top k bits of
// each block before come in below, for the first lane those of the last lane
// of `before`.
struct quad_shift {
    template <int k>
    [[gnu::always_inline]] static quad after(quad now, quad before) {
        quad previous = __builtin_shufflevector(before, now, 3, 4, 5, 6);
        return now << k | previous >> (64 - k);
    }
};

// The bits the rules look back at, for four blocks side by side.
struct quad_history {
    quad separator, digit, minus, point, first_zero, minus_zero, run2, run4, run6, point_near2, point_near4;
};

// derive_block for four blocks at once: the classes of each block as the one
// block matcher takes them, into the lanes, then the rules (apply_line_rules)
// on the four, with the block before each lane's in the lane below.
__attribute__((target("avx2,bmi,bmi2,popcnt"))) inline void derive_four(const char* p, block_history& h,
                                                                      derived_blocks& d, std::size_t first) {
    byte_classes c[4];
    for (std::size_t i = 0; i < 4; ++i) c[i] = classify_bytes_avx2(p + 64 * (first + i));
    quad space = {c[0].space, c[1].space, c[2].space, c[3].space};
    quad newline = {c[0].newline, c[1].newline, c[2].newline, c[3].newline};
    quad digit = {c[0].digit, c[1].digit, c[2].digit, c[3].digit};
    quad minus = {c[0].minus, c[1].minus, c[2].minus, c[3].minus};
    quad point = {c[0].point, c[1].point, c[2].point, c[3].point};
    quad zero = {c[0].zero, c[1].zero, c[2].zero, c[3].zero};
    quad none = {};
    quad_history v = {none + h.separator,  none + h.digit, none + h.minus, none + h.point,
                      none + h.first_zero, none + h.minus_zero, none + h.run2, none + h.run4,
                      none + h.run6,       none + h.point_near2, none + h.point_near4};
    quad real_end, bad, run10;
    apply_line_rules<quad, quad_shift>(space, newline, digit, minus, point, zero, v, real_end, bad, run10);
    h.separator = v.separator[3];
    h.digit = v.digit[3];
    h.minus = v.minus[3];
    h.point = v.point[3];
    h.point_near2 = v.point_near2[3];
    h.point_near4 = v.point_near4[3];
    h.first_zero = v.first_zero[3];
    h.minus_zero = v.minus_zero[3];
    h.run2 = v.run2[3];
    h.run4 = v.run4[3];
    h.run6 = v.run6[3];
    quad attention = bad | run10;
    for (std::size_t i = 0; i < 4; ++i) {
        d.space[first + i] = c[i].space;
        d.newline[first + i] = c[i].newline;
        d.real_end[first + i] = real_end[i];
        d.bad[first + i] = bad[i];
        d.long_run[first + i] = run10[i];
        d.attention[first + i] = attention[i];
    }
}

struct avx2_classes {
    static constexpr std::size_t group = 4;
    static constexpr std::size_t first_group = 2;
    static constexpr std::size_t lines_at_once = 0;
    using history = block_history;
    __attribute__((target("avx2,bmi,bmi2,popcnt"))) static void derive(const char* p, std::size_t first,
                                                                     std::size_t count, block_history& h,
                                                                     derived_blocks& d) {
        if (count == 4) {
            derive_four(p, h, d, first);
        } else {
            derive_blocks_one_by_one<avx2_classes>(p, first, count, h, d);
        }
    }
    static void list_line_feeds(const derived_blocks& d, std::size_t first, std::size_t count, uint32_t* ends,
                                std::size_t& listed) {
        list_line_feeds_one_by_one(d, first, count, ends, listed);
    }

    __attribute__((target("popcnt"))) static bool eight_spaces_then_reals(uint64_t spaces, uint64_t real_ends) {
        return eight_spaces_then_reals_by_count(spaces, real_ends);
    }
    __attribute__((target("avx2"))) static byte_classes of(const char* q) { return classify_bytes_avx2(q); }
    __attribute__((target("avx2"))) static void kind_and_time(const char* k, unsigned k_length, const char* t,
                                                              unsigned t_length, int32_t& kind, int32_t& time) {
        kind_and_time_avx2(k, k_length, t, t_length, kind, time);
    }
};

__attribute__((target("avx2,bmi,bmi2,popcnt"))) std::size_t match_run_avx2(const char* p, const char* end,
                                                                    canonical_run::line* lines, std::size_t capacity) {
    derived_blocks d;
    return match_lines_with<avx2_classes>(p, end, lines, capacity, d);
}

// The white space for the split, then as split_tokens_with says.
__attribute__((target("avx2,bmi2"))) unsigned split_tokens_avx2(const char* p, token_spans& spans) {
    return split_tokens_with<avx2_spaces>(p, spans);
}

// 0xFF in each byte of the 32 at `at` that is a line feed.
__attribute__((target("avx2"))) inline __m256i matches(__m256i newline, const char* at) {
    return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), newline);
}

// The sum of the byte counts in two vectors of them.
__attribute__((target("avx2"))) inline std::uint64_t lane_total(__m256i first, __m256i second) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i sums = _mm256_add_epi64(_mm256_sad_epu8(first, zero), _mm256_sad_epu8(second, zero));
    __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(halves)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
}

// Per-byte counts of matches, 128 bytes a round, in two vectors of 32 lanes
// that each take two matches a round (summed first, 0, -1 or -2), so that a
// lane may run 127 rounds before its sum is taken. The number of rounds is
// known before they start: the loop tests nothing but where it stops.
__attribute__((target("avx2"))) std::uint64_t count_newlines_avx2(const char* p, const char* end) {
    std::uint64_t n = 0;
    const __m256i newline = _mm256_set1_epi8('\n'), zero = _mm256_setzero_si256();
    for (std::size_t blocks = static_cast<std::size_t>(end - p) / 128; blocks != 0;) {
        std::size_t rounds = blocks < 127 ? blocks : 127;
        blocks -= rounds;
        const char* stop = p + 128 * rounds;
        __m256i first = zero, second = zero;
        do {
            first = _mm256_sub_epi8(first, _mm256_add_epi8(matches(newline, p), matches(newline, p + 32)));
            second = _mm256_sub_epi8(second, _mm256_add_epi8(matches(newline, p + 64), matches(newline, p + 96)));
            p += 128;
        } while (p != stop);
        n += lane_total(first, second);
    }
    if (end - p >= 64) {
        n += lane_total(_mm256_sub_epi8(zero, matches(newline, p)), _mm256_sub_epi8(zero, matches(newline, p + 32)));
        p += 64;
    }
    return n + count_newlines_by_words(p, end);
}

}  // namespace

const kernel_set avx2_kernels = {
    "avx2", kernel_level::avx2, match_line_avx2, match_run_avx2, split_tokens_avx2, split_and_convert_avx2, true,
    count_newlines_avx2,
};

}  // namespace cuekit::detail
