/*
 * Keeps kinds_ sorted and moves slots_ in step with it, so a tracked kind's rank may shift while
 * its slot, and the counts filed under it, stay put.
 */
#include "kind_slots.h"

namespace cuekit::cueplot {

int kind_slots::find(int32_t kind) const {
    for (int i = 0; i < size_; ++i) {
        if (kinds_[i] == kind) return slots_[i];
    }
    return other;
}

int kind_slots::find_or_add(int32_t kind, int& evicted) {
    int rank = 0;
    while (rank < size_ && kinds_[rank] < kind) ++rank;
    int slot;
    if (rank < size_ && kinds_[rank] == kind) {
        slot = slots_[rank];
    } else if (rank == tracked) {
        has_other_ = true;
        slot = other;
    } else {
        if (size_ == tracked) {
            // The largest tracked kind gives up its slot, for good: ten
            // smaller kinds have been seen.
            slot = slots_[size_ - 1];
            int32_t gone = kinds_[size_ - 1];
            // The remembered slot must change too, or slot_of would go on returning the one handed
            // to the new kind.
            if (static_cast<uint32_t>(gone) < small_kinds) small_[gone] = other;
            evicted = slot;
            has_other_ = true;
            --size_;
        } else {
            slot = size_;
        }
        // With 3 and 7 in slots 0 and 1, kind 5 takes rank 1 and slot 2, leaving slots_ as 0, 2,
        // 1.
        for (int i = size_; i > rank; --i) {
            kinds_[i] = kinds_[i - 1];
            slots_[i] = slots_[i - 1];
        }
        kinds_[rank] = kind;
        slots_[rank] = slot;
        ++size_;
    }
    if (static_cast<uint32_t>(kind) < small_kinds) small_[kind] = static_cast<signed char>(slot);
    return slot;
}

}  // namespace cuekit::cueplot
