#include "newline_count.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "word_scan.h"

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
#if defined(__SSE2__)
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
#endif
    return n + count_newlines_tail(p, end);
}

#if defined(__SSE2__)

// As the SSE2 count, 64 bytes a round, in two vectors of 32 lanes that each
// take one match a round.
__attribute__((target("avx2"))) std::uint64_t count_newlines_avx2(const char* p, const char* end) {
    std::uint64_t n = 0;
    const __m256i newline = _mm256_set1_epi8('\n'), zero = _mm256_setzero_si256();
    while (end - p >= 64) {
        __m256i first = zero, second = zero;
        for (int i = 0; i < 255 && end - p >= 64; ++i, p += 64) {
            __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
            first = _mm256_sub_epi8(first, _mm256_cmpeq_epi8(a, newline));
            second = _mm256_sub_epi8(second, _mm256_cmpeq_epi8(b, newline));
        }
        __m256i sums = _mm256_add_epi64(_mm256_sad_epu8(first, zero), _mm256_sad_epu8(second, zero));
        __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        n += static_cast<std::uint64_t>(_mm_cvtsi128_si64(halves)) +
             static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
    }
    return n + count_newlines(p, end);
}

// A mask of the line feeds of 64 bytes, counted; the last few bytes by a
// masked load, which reads nothing past end.
__attribute__((target("avx512bw,popcnt,bmi2"))) std::uint64_t count_newlines_avx512(const char* p, const char* end) {
    std::uint64_t n = 0;
    const __m512i newline = _mm512_set1_epi8('\n');
    for (; end - p >= 128; p += 128) {
        uint64_t a = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), newline);
        uint64_t b = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + 64), newline);
        n += static_cast<std::uint64_t>(__builtin_popcountll(a)) + static_cast<std::uint64_t>(__builtin_popcountll(b));
    }
    for (; end - p >= 64; p += 64) {
        n += static_cast<std::uint64_t>(__builtin_popcountll(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), newline)));
    }
    if (p != end) {
        __mmask64 present = _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(end - p));
        __m512i b = _mm512_maskz_loadu_epi8(present, p);
        n += static_cast<std::uint64_t>(__builtin_popcountll(_mm512_mask_cmpeq_epi8_mask(present, b, newline)));
    }
    return n;
}

#endif

}  // namespace cuekit::detail
