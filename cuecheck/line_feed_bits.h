#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace cuekit::cuecheck {

// The line feeds among the 128 bytes at p, a bit a byte, for the layout of an
// entry that the token split found there: whether a stretch of it, or of the
// blanks after it, holds a line feed. SSE2
// is the baseline of every processor the suite runs on, so this is the same
// whichever kernel table reads; 128 bytes are what the token split reads.
class line_feed_bits {
public:
    explicit line_feed_bits(const char* p) {
        const __m128i feed = _mm_set1_epi8('\n');
        std::uint64_t words[2] = {0, 0};
        for (int i = 0; i < 8; ++i) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            auto bits = static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, feed))));
            words[i >> 2] |= bits << (16 * (i & 3));
        }
        low_ = words[0];
        high_ = words[1];
    }

    // Whether a line feed lies in [from, to), from <= to <= 128.
    bool any_in(unsigned from, unsigned to) const {
        return ((low_ & below_low(to) & ~below_low(from)) | (high_ & below_high(to) & ~below_high(from))) != 0;
    }

private:
    // The bits of the words that stand for bytes [0, n), without a branch:
    // the ends of entries fall anywhere.
    static std::uint64_t below_low(unsigned n) {
        return ((std::uint64_t{1} << (n & 63)) - 1) | -static_cast<std::uint64_t>(n >= 64);
    }
    static std::uint64_t below_high(unsigned n) {
        return (((std::uint64_t{1} << (n & 63)) - 1) | -static_cast<std::uint64_t>(n >= 128)) &
               -static_cast<std::uint64_t>(n > 64);
    }

    std::uint64_t low_;
    std::uint64_t high_;
};

}  // namespace cuekit::cuecheck
