#pragma once

// rand()'s values in order, from a private copy of glibc's generator once it
// has agreed with rand() itself.

#include <cstdint>
#include <cstring>

#include <emmintrin.h>

namespace cuekit {

// The values of rand(), in order, from a run that never seeds it.
//
// glibc's rand() is an additive feedback generator (r[i] = r[i-31] + r[i-3],
// each value r >> 1, from the state that seed 1 gives) behind a lock, and the
// lock is most of its cost. This keeps a private copy of that generator. The
// first draws still come from rand() itself, each compared with the copy; only
// when all of them agree does the copy take over. With any other generator the
// copy disagrees at once and every draw keeps coming from rand().
class rand_draws {
public:
    rand_draws();

    int next() { return copy_trusted_ ? next_from_copy() : next_checked(); }

    // The next n values, in order, into out.
    void fill(int* out, int n) {
        if (!copy_trusted_) {
            for (int i = 0; i < n; ++i) out[i] = next();
            return;
        }
        // A block at a time in a straight line, the 31 values before it
        // first: each value needs the one 31 back (from the line, stored long
        // before) and the one three back. Four are made at once in the lanes
        // of one vector: the first three as r[i] = r[i-31] + r[i-3], from the
        // line and the last vector made, and the fourth as
        // r[i+3] = r[i-28] + r[i] = r[i-28] + r[i-31] + r[i-3], which needs
        // nothing made in the same vector.
        while (n > 0) {
            int m = n < fill_block ? n : fill_block;
            std::uint32_t line[31 + fill_block];
            copy_ring(line, false);
            // The last vector made, r[i-4] to r[i-1], which stays in a register.
            __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 27));
            int k = 0;
            for (; k + 4 <= m; k += 4) {
                __m128i back31 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + k));  // r[i-31] to r[i-28]
                __m128i back3 = _mm_shuffle_epi32(last, _MM_SHUFFLE(1, 3, 2, 1));               // r[i-3], r[i-2], r[i-1], r[i-3]
                // r[i-31] in the fourth lane alone, zero in the others.
                __m128i back34 = _mm_slli_si128(back31, 12);
                last = _mm_add_epi32(_mm_add_epi32(back31, back34), back3);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(line + 31 + k), last);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_srli_epi32(last, 1));
            }
            std::uint32_t back3 = line[28 + k], back2 = line[29 + k], back1 = line[30 + k];
            for (; k < m; ++k) {
                std::uint32_t value = line[k] + back3;
                line[31 + k] = value;
                out[k] = static_cast<int>(value >> 1);
                back3 = back2;
                back2 = back1;
                back1 = value;
            }
            index_ += static_cast<std::uint32_t>(m);
            copy_ring(line + m, true);
            out += m;
            n -= m;
        }
    }

    // Whether the copy has taken over from rand().
    bool copy_in_use() const { return copy_trusted_; }

private:
    static constexpr int draws_checked = 128;
    static constexpr int fill_block = 256;

    int next_from_copy() {
        ++index_;
        std::uint32_t value = state_[(index_ - 31) & 63] + state_[(index_ - 3) & 63];
        state_[index_ & 63] = value;
        return static_cast<int>(value >> 1);
    }
    int next_checked();

    // The last 31 values, r[index_ - 30] to r[index_], out of the ring into
    // line or back from it: at most two runs, each copied at once.
    void copy_ring(std::uint32_t* line, bool back) {
        std::uint32_t start = (index_ - 30) & 63;
        std::uint32_t first = 64 - start < 31 ? 64 - start : 31;
        if (back) {
            std::memcpy(state_ + start, line, 4 * first);
            std::memcpy(state_, line + first, 4 * (31 - first));
        } else {
            std::memcpy(line, state_ + start, 4 * first);
            std::memcpy(line + first, state_, 4 * (31 - first));
        }
    }

    std::uint32_t state_[64];  // r[i] at i mod 64
    std::uint32_t index_;      // i of the last value drawn
    int agreed_ = 0;
    bool copy_trusted_ = false;
    bool copy_rejected_ = false;
};

}  // namespace cuekit
