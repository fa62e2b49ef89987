#pragma once

#include <cstdint>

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
        // The last three values ride in registers: each value needs the one
        // three back, which would otherwise come through the store just made.
        std::uint32_t i = index_;
        std::uint32_t back3 = state_[(i - 2) & 63], back2 = state_[(i - 1) & 63], back1 = state_[i & 63];
        for (int k = 0; k < n; ++k) {
            ++i;
            std::uint32_t value = state_[(i - 31) & 63] + back3;
            state_[i & 63] = value;
            out[k] = static_cast<int>(value >> 1);
            back3 = back2;
            back2 = back1;
            back1 = value;
        }
        index_ = i;
    }

    // Whether the copy has taken over from rand().
    bool copy_in_use() const { return copy_trusted_; }

private:
    static constexpr int draws_checked = 128;

    int next_from_copy() {
        ++index_;
        std::uint32_t value = state_[(index_ - 31) & 63] + state_[(index_ - 3) & 63];
        state_[index_ & 63] = value;
        return static_cast<int>(value >> 1);
    }
    int next_checked();

    std::uint32_t state_[64];  // r[i] at i mod 64
    std::uint32_t index_;      // i of the last value drawn
    int agreed_ = 0;
    bool copy_trusted_ = false;
    bool copy_rejected_ = false;
};

}  // namespace cuekit
