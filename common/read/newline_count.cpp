#include "read/newline_count.h"

#include <cstddef>

#include <immintrin.h>

#include "read/numbers/word_scan.h"

namespace cuekit::detail {

namespace {

// Fewer bytes than a vector: a word at a time, then byte by byte.
std::uint64_t count_newlines_tail(const char* p, const char* end) {
    std::uint64_t n = 0;
    for (; end - p >= 8; p += 8) {
        std::uint64_t x = load_word(p) ^ 0x0A0A0A0A0A0A0A0A;
        // The high bit of each byte is clear exactly where x is zero; one bit
        // per line feed, summed by a multiplication.
        std::uint64_t y = ((x & 0x7F7F7F7F7F7F7F7F) + 0x7F7F7F7F7F7F7F7F) | x;
        n += (((~y & 0x8080808080808080) >> 7) * 0x0101010101010101) >> 56;
    }
    for (; p != end; ++p) n += *p == '\n';
    return n;
}

}  // namespace

std::uint64_t count_newlines(const char* p, const char* end) {
    std::uint64_t n = 0;
    // Per-byte counts of matches (0 - (-1) per line feed) in 16 lanes, summed
    // into two 64-bit lanes before a lane could pass 255.
    const __m128i newline = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    while (end - p >= 16) {
        __m128i counts = zero;
        for (int i = 0; i < 255 && end - p >= 16; ++i, p += 16) {
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(b, newline));
        }
        __m128i sums = _mm_sad_epu8(counts, zero);
        n += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
    return n + count_newlines_tail(p, end);
}

namespace {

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

}  // namespace

// As the SSE2 count, 128 bytes a round, in two vectors of 32 lanes that each
// take two matches a round (summed first, 0, -1 or -2), so that a lane may
// run 127 rounds before its sum is taken. The number of rounds is known
// before they start: the loop tests nothing but where it stops.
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
    return n + count_newlines(p, end);
}

}  // namespace cuekit::detail
