// The canonical line matcher with its bytes classified 32 at a time. Only this
// file is compiled for AVX2, function by function, and the reader calls into
// it only when the processor says it has AVX2.

#include "canonical_line.h"

#if defined(__SSE2__)

#include <immintrin.h>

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

bool avx2_usable() { return __builtin_cpu_supports("avx2"); }

}  // namespace cuekit::detail

#endif
