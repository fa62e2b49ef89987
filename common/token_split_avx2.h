#pragma once

// The AVX2 token split as an inline function, for the files compiled for
// AVX2 function by function that split and then convert in one call.

#include "token_split.h"

#if defined(__SSE2__)

#include <immintrin.h>

namespace cuekit::detail {

// A byte is white space exactly when it equals the entry of this table for its
// low four bits: ' ' for 0, '\t' to '\r' for 9 to 13, and 0 (which no byte with
// those low bits equals) for the rest. Bytes from 0x80 up look up 0. Each
// 16-byte lane of a vector looks up its own copy.
struct space_lanes {
    alignas(64) unsigned char bytes[64];
    constexpr space_lanes() : bytes{} {
        constexpr unsigned char lane[16] = {' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0};
        for (int i = 0; i < 64; ++i) bytes[i] = lane[i % 16];
    }
};
inline constexpr space_lanes space_table;

__attribute__((target("avx2"))) inline uint64_t space_bits_avx2(const char* p) {
    const __m256i table = _mm256_load_si256(reinterpret_cast<const __m256i*>(space_table.bytes));
    __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    uint32_t low_bits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, low), low)));
    uint32_t high_bits =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, high), high)));
    return low_bits | uint64_t{high_bits} << 32;
}

// Writes out the positions of the edges in bytes [from, to) of the edge mask,
// as write_edges does, in fewer instructions a byte: each mask byte is loaded
// from memory (no shifts to take it out of a register), the offset of the
// byte's positions is kept in a register and moved on by one add, and the
// count moves on by a full-width add from the table of counts.
template <int from, int to>
[[gnu::always_inline]] inline void write_edges_from_memory(const unsigned char (&mask)[16], token_spans& spans,
                                                           uint64_t& count, uint64_t& base, uint64_t step) {
#pragma GCC unroll 16
    for (int i = from; i < to; ++i) {
        unsigned m = mask[i];
        uint64_t positions = byte_bits.positions[m] + base;
        std::memcpy(spans.edges + count, &positions, sizeof positions);
        count += byte_bits.wide_counts[m];
        base += step;
    }
}

// As split_tokens_avx2 (token_split.h).
__attribute__((target("avx2"))) [[gnu::always_inline]] inline unsigned split_tokens_avx2_inline(const char* p,
                                                                                              token_spans& spans) {
    uint64_t low = space_bits_avx2(p), high = space_bits_avx2(p + 64);
    alignas(16) unsigned char mask[16];
    uint64_t edges[2] = {low ^ (low << 1 | 1), high ^ (high << 1 | low >> 63)};
    std::memcpy(mask, edges, sizeof mask);
    // Kept from the compiler, which would otherwise take each byte out of the
    // words by shifts, and build each offset as a constant of its own.
    uint64_t base = 0, step = 0x0808080808080808;
    asm("" : "+m"(mask), "+r"(base), "+r"(step));
    uint64_t count = 0;
    write_edges_from_memory<0, 12>(mask, spans, count, base, step);
    if (count < 19) write_edges_from_memory<12, 16>(mask, spans, count, base, step);
    spans.count = static_cast<unsigned>(count);
    return count >= 18 ? spans.next() : 0;
}

}  // namespace cuekit::detail

#endif
