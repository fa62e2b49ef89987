#pragma once

// The white space of 64 bytes with AVX2, for the token split (token_split.h),
// shared by the AVX2 kernels and the AVX2 conversion that splits and converts
// in one call.

#include "read/token_split.h"

#include <immintrin.h>

#include <bit>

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

// The white space for split_tokens_with, 32 bytes to a table lookup.
struct avx2_spaces {
    static constexpr bool eager_tail = true;
    __attribute__((target("avx2"))) static uint64_t bits64(const char* p) { return space_bits_avx2(p); }
    __attribute__((target("avx2"))) static uint64_t bits32(const char* p) { return space_bits_avx2(p) & 0xFFFFFFFF; }
};

}  // namespace cuekit::detail

