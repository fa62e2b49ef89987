// rand()'s draws: the private copy's seeding and its check against rand().

#include "gen/rand_draws.h"

#include <cstdlib>

namespace cuekit {

rand_draws::rand_draws() {
    // Seed 1: r[0] = 1, then r[i] = 16807 r[i-1] mod (2^31 - 1) up to r[30],
    // r[31..33] repeat r[0..2], and the first 310 values of the feedback are dropped.
    state_[0] = 1;
    for (int i = 1; i < 31; ++i) state_[i] = static_cast<std::uint32_t>(16807 * std::uint64_t{state_[i - 1]} % 2147483647);
    for (int i = 31; i < 34; ++i) state_[i] = state_[i - 31];
    index_ = 33;
    for (int i = 0; i < 310; ++i) next_from_copy();
}

int rand_draws::next_checked() {
    int drawn = std::rand();
    if (!copy_rejected_) {
        if (next_from_copy() != drawn) {
            copy_rejected_ = true;
        } else if (++agreed_ == draws_checked) {
            copy_trusted_ = true;
        }
    }
    return drawn;
}

}  // namespace cuekit
