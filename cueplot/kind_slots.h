#pragma once

#include <cstdint>

namespace cuekit::cueplot {

// The kinds a picture tells apart: the smallest `tracked` kinds seen get a
// slot each (a colour and a timeline row); all other kinds share the slot
// `other`. A set of bounded size, whatever the script holds.
class kind_slots {
public:
    static constexpr int tracked = 10;
    static constexpr int other = tracked;
    static constexpr int count = tracked + 1;

    // The slot of the kind, taking a new one for it when it is among the
    // smallest seen so far. When that pushes the largest tracked kind out,
    // evicted is set to that kind's slot (now the new kind's): whatever was
    // counted in it belongs to `other` from then on. evicted is -1 otherwise.
    int slot_of(int32_t kind, int& evicted) {
        evicted = -1;
        if (static_cast<uint32_t>(kind) < small_kinds && small_[kind] >= 0) return small_[kind];
        return find_or_add(kind, evicted);
    }
    // The slot of a kind without adding it.
    int find(int32_t kind) const;

    int size() const { return size_; }
    // The tracked kinds in increasing order, and their slots: the i-th smallest
    // kind is drawn in the i-th colour.
    int32_t kind_at(int rank) const { return kinds_[rank]; }
    int slot_at(int rank) const { return slots_[rank]; }
    // Whether some kind fell to `other`.
    bool has_other() const { return has_other_; }

private:
    int find_or_add(int32_t kind, int& evicted);

    int32_t kinds_[tracked] = {};  // increasing
    int slots_[tracked] = {};
    int size_ = 0;
    bool has_other_ = false;
    // The slots of the kinds from 0 to small_kinds - 1 once seen, -1 before:
    // the kinds of most scripts, found without a search.
    static constexpr uint32_t small_kinds = 64;
    signed char small_[small_kinds] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace cuekit::cueplot
