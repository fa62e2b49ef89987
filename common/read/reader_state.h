#pragma once

// The entry reader's working state, kept out of the public header: the kernel
// table it reads with, the split of the entry being read, the scratch for the
// digits of long reals. The reader makes it in its own storage (state_), so no
// read allocates and no member lies behind a pointer.

#include <new>
#include <type_traits>

#include "cuekit/entry_reader.h"
#include "kernels/dispatch.h"
#include "read/numbers/real_conversion.h"
#include "read/token_split.h"

namespace cuekit {

struct entry_reader::state {
    // The split of the entry being read, here rather than in a frame of its
    // own, first: the split's 8-byte stores then start on a cache line, and
    // an entry's edges seldom cross into the next.
    detail::token_spans spans;
    detail::kernel_set kernels;
    detail::real_digits digits;

    static state& of(entry_reader& reader) { return *std::launder(reinterpret_cast<state*>(reader.state_)); }
    static void check_room() {
        static_assert(sizeof(state) <= state_bytes, "entry_reader::state_bytes is too small for the state");
        static_assert(alignof(state) <= 64, "entry_reader::state_ is not aligned for the state");
        static_assert(std::is_trivially_destructible_v<state>, "the reader never destroys its state");
    }
};

namespace detail {

// Makes the reader read with the given kernels from now on (the tests read
// with every table the processor runs).
inline void use_kernels(entry_reader& reader, const kernel_set& kernels) {
    entry_reader::state::of(reader).kernels = kernels;
}

}  // namespace detail

}  // namespace cuekit
