#pragma once

// rand()'s values in order, from a private copy of glibc's generator once it
// has agreed with rand() itself.

#include <cstdint>
#include <cstring>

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
        // before) and the one three back. None of three in a row needs
        // another, so three are made at once in the lanes of one vector of
        // four: the line's three values 31 back plus the three made last,
        // which stay in a register. The fourth lane holds garbage, stored one
        // place past the three, where the next three overwrite it.
        while (n > 0) {
            int m = n < fill_block ? n : fill_block;
            std::uint32_t line[31 + fill_block];
            copy_ring(line, false);
            line[31] = 0;  // the fourth lane to start with, overwritten before it is read again
            lanes last;
            std::memcpy(&last, line + 28, sizeof last);  // the last three values made
            int k = 0;
            for (; k + 4 <= m; k += 3) {
                lanes back31;
                std::memcpy(&back31, line + k, sizeof back31);
                last = back31 + last;
                std::memcpy(line + 31 + k, &last, sizeof last);
                lanes drawn = last >> 1;
                std::memcpy(out + k, &drawn, sizeof drawn);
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
    // Four 32-bit lanes, of which three are used (GCC and clang's generic
    // vectors: SSE2 on x86-64, and what each other processor has).
    typedef std::uint32_t lanes __attribute__((vector_size(16)));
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
