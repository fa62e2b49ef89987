#include "kind_slots.h"

namespace cueplot {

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
            // The largest tracked kind gives up its slot.
            slot = slots_[size_ - 1];
            evicted = slot;
            has_other_ = true;
            --size_;
        } else {
            slot = size_;
        }
        for (int i = size_; i > rank; --i) {
            kinds_[i] = kinds_[i - 1];
            slots_[i] = slots_[i - 1];
        }
        kinds_[rank] = kind;
        slots_[rank] = slot;
        ++size_;
    }
    // The cached slot may have been the one evicted: cache the new answer.
    last_kind_ = kind;
    last_slot_ = slot;
    return slot;
}

}  // namespace cueplot
