// The token split with AVX2 and with AVX-512 instructions. Only this file is
// compiled for them, function by function; the reader calls into it only when
// the processor has them.

#include "read/token_split.h"
#include "kernels/token_split_avx2.h"

#if defined(__SSE2__)

#include <immintrin.h>

#include <algorithm>
#include <bit>

namespace cuekit::detail {

namespace {

__attribute__((target("avx512bw"))) inline uint64_t space_bits_avx512(const char* p, __m512i table) {
    __m512i b = _mm512_loadu_si512(p);
    return _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(table, b), b);
}

alignas(64) constexpr unsigned char byte_positions[split_reach] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,
    22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,
    44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,
    66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,
    88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
    110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127};

}  // namespace

__attribute__((target("avx2,bmi2"))) unsigned split_tokens_avx2(const char* p, token_spans& spans) {
    return split_tokens_avx2_inline(p, spans);
}

// The edges of the first 64 bytes are packed to the front of spans.edges and
// those of the next 64 right after them, overwriting what lies past the
// first: no branch on how many there are. The second block ends by byte 128
// of spans.edges, within its size. The 19th edge, the next start, is the
// lowest set bit left after a bit deposit of bit 18 (or of the bits still
// wanted) into the edge mask that holds it.
__attribute__((target("avx512bw,avx512vbmi2,popcnt,bmi,bmi2"))) unsigned split_tokens_avx512(const char* p,
                                                                                            token_spans& spans) {
    const __m512i table = _mm512_load_si512(space_table.bytes);
    uint64_t low = space_bits_avx512(p, table), high = space_bits_avx512(p + 64, table);
    uint64_t low_edges = low ^ (low << 1 | 1), high_edges = high ^ (high << 1 | low >> 63);
    __m512i first = _mm512_maskz_compress_epi8(low_edges, _mm512_load_si512(byte_positions));
    __m512i second = _mm512_maskz_compress_epi8(high_edges, _mm512_load_si512(byte_positions + 64));
    unsigned first_count = static_cast<unsigned>(std::popcount(low_edges));
    _mm512_storeu_si512(spans.edges, first);
    _mm512_storeu_si512(spans.edges + first_count, second);
    unsigned count = first_count + static_cast<unsigned>(std::popcount(high_edges));
    spans.count = count;
    // Both picks are made, with no branch on which holds the edge (for untidy
    // text either may). A pick in the first 64 bytes is below 64 and below
    // any in the second; none there gives 64, moved up past them all (to
    // 192), so that the lower pick wins. The second pick means something only
    // where the first 64 bytes hold at most 18 edges; none there gives 64 +
    // 64, the reach.
    unsigned first_pick = static_cast<unsigned>(std::countr_zero(_pdep_u64(uint64_t{1} << 18, low_edges)));
    unsigned second_pick =
        64 + static_cast<unsigned>(std::countr_zero(_pdep_u64(uint64_t{1} << ((18 - first_count) & 63), high_edges)));
    unsigned next = std::min(first_pick | (first_pick & 64) << 1, second_pick);
    return count >= 18 ? next : 0;
}

}  // namespace cuekit::detail

#endif
