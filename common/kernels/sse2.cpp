// The SSE2 kernels: the bytes classified 16 at a time for the canonical line
// and run matchers, the token split and the line count; the numbers by the
// word scans. SSE2 is the x86-64 baseline: these run on every processor.

#include <emmintrin.h>

#include <bit>
#include <cstdint>

#include "kernels/dispatch.h"
#include "read/canonical_line.h"
#include "read/canonical_run.h"
#include "read/newline_count.h"
#include "read/numbers/entry_numbers.h"
#include "read/token_split.h"

namespace cuekit::detail {

namespace {

// Joins four 16-byte compare results into one mask in which bit i stands for byte i, with `a`
// lowest: a match in byte 3 of `c` sets bit 35. Each movemask is widened to 64 bits before its
// shift, since shifts of 32 and 48 would overrun an int.
inline uint64_t bits_of(__m128i a, __m128i b, __m128i c, __m128i d) {
    return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(a))) |
           static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(b))) << 16 |
           static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(c))) << 32 |
           static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(d))) << 48;
}

// Reads all 64 bytes at p however short the line is, so the caller must have that many readable.
// The loads are unaligned, so p may point anywhere in the text.
inline byte_classes classify_bytes(const char* p) {
    __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    __m128i b3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    auto equal = [&](char c) {
        __m128i v = _mm_set1_epi8(c);
        return bits_of(_mm_cmpeq_epi8(b0, v), _mm_cmpeq_epi8(b1, v), _mm_cmpeq_epi8(b2, v), _mm_cmpeq_epi8(b3, v));
    };
    // Signed compares: bytes from 0x80 up are negative, so never digits.
    __m128i below = _mm_set1_epi8('0' - 1), above = _mm_set1_epi8('9' + 1);
    // Both compares are strict, so the bounds sit one outside the range: '0' - 1 and '9' + 1 let
    // '0' and '9' themselves through.
    auto digit = [&](__m128i b) { return _mm_and_si128(_mm_cmpgt_epi8(b, below), _mm_cmplt_epi8(b, above)); };
    // The masks go in by position, so their order has to follow the fields of byte_classes. They
    // may overlap: a '0' sets its bit among the digits and again in the last mask.
    return {equal(' '), equal('\n'), bits_of(digit(b0), digit(b1), digit(b2), digit(b3)), equal('-'), equal('.'), equal('0')};
}

bool match_line_sse2(const char* p, canonical_fields& where) {
    return match_classified_line(p, classify_bytes(p), where);
}

// The compile-time policy that match_lines_with is instantiated with: it supplies the SSE2
// classification and passes the other steps on to shared code that goes block by block.
struct sse2_classes {
    static constexpr std::size_t group = 4;
    static constexpr std::size_t first_group = 2;
    static constexpr std::size_t lines_at_once = 0;
    using history = block_history;
    static byte_classes of(const char* q) { return classify_bytes(q); }
    static void derive(const char* p, std::size_t first, std::size_t count, block_history& h, derived_blocks& d) {
        derive_blocks_one_by_one<sse2_classes>(p, first, count, h, d);
    }
    static void list_line_feeds(const derived_blocks& d, std::size_t first, std::size_t count, uint32_t* ends,
                                std::size_t& listed) {
        list_line_feeds_one_by_one(d, first, count, ends, listed);
    }
    static bool eight_spaces_then_reals(uint64_t spaces, uint64_t real_ends) {
        // The qualifier is needed: without it the name would find this member function first, and
        // the call would recurse without end.
        return detail::eight_spaces_then_reals(spaces, real_ends);
    }
    static void kind_and_time(const char* k, unsigned k_length, const char* t, unsigned t_length, int32_t& kind,
                              int32_t& time) {
        kind = field_value(k, k_length);
        time = field_value(t, t_length);
    }
};

std::size_t match_run_sse2(const char* p, const char* end, canonical_run::line* lines, std::size_t capacity) {
    // Working space for one call, so no derived block carries over from one run to the next.
    derived_blocks d;
    return match_lines_with<sse2_classes>(p, end, lines, capacity, d);
}

// The white space among the 16 * blocks bytes at p, a bit a byte.
template <int blocks>
inline uint64_t space_bits(const char* p) {
    uint64_t bits = 0;
    // With strict bounds of 8 and 14 the range takes in 9 to 13, '\t' to '\r'; the blank needs its
    // own compare. Bytes from 0x80 up are negative here and fall below the range.
    __m128i blank = _mm_set1_epi8(' '), below = _mm_set1_epi8('\t' - 1), above = _mm_set1_epi8('\r' + 1);
    for (int i = 0; i < blocks; ++i) {
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        __m128i space = _mm_or_si128(_mm_cmpeq_epi8(b, blank),
                                     _mm_and_si128(_mm_cmpgt_epi8(b, below), _mm_cmplt_epi8(b, above)));
        // Block i fills bits 16i to 16i + 15, so `blocks` can be at most 4. For text starting
        // "a\tb " the low four bits come out as 1010, bits 1 and 3.
        bits |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(space))) << (16 * i);
    }
    return bits;
}

struct sse2_spaces {
    static constexpr bool eager_tail = false;
    static uint64_t bits64(const char* p) { return space_bits<4>(p); }
    // Loads just 32 bytes and leaves the upper half of the mask zero.
    static uint64_t bits32(const char* p) { return space_bits<2>(p); }
};

unsigned split_tokens_sse2(const char* p, token_spans& spans) { return split_tokens_with<sse2_spaces>(p, spans); }

// Per-byte counts of matches (0 - (-1) per line feed) in 16 lanes, summed
// into two 64-bit lanes before a lane could pass 255.
std::uint64_t count_newlines_sse2(const char* p, const char* end) {
    std::uint64_t n = 0;
    const __m128i newline = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    while (end - p >= 16) {
        __m128i counts = zero;
        // At most 255 blocks, or 4080 bytes, go into one set of lanes: a 256th line feed in the
        // same lane would wrap it to 0. A range of 10000 bytes is 625 blocks, taken as 255, 255
        // and 115.
        for (int i = 0; i < 255 && end - p >= 16; ++i, p += 16) {
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(b, newline));
        }
        // Differences from zero are the counts themselves, so each half adds up its eight lanes,
        // at most 8 * 255 = 2040.
        __m128i sums = _mm_sad_epu8(counts, zero);
        n += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
    // Fewer than 16 bytes are left at p, possibly none; of 40 bytes, two blocks take 32 and the
    // word count takes 8.
    return n + count_newlines_by_words(p, end);
}

[[gnu::noinline]] const char* split_and_convert_sse2(const char* p, token_spans& spans, script_entry& e) {
    return split_then_convert_by_words<split_tokens_sse2>(p, spans, e);
}

}  // namespace

// The entries go by position, in the same order as in scalar_kernels. The functions named here
// have internal linkage, so code elsewhere reaches them through this table.
const kernel_set sse2_kernels = {
    "sse2", kernel_level::sse2, match_line_sse2, match_run_sse2, split_tokens_sse2, split_and_convert_sse2, false,
    count_newlines_sse2,
};

}  // namespace cuekit::detail
