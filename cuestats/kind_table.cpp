/*
 * Finds or makes the row of a kind by hashing with linear probing, and copies the rows out sorted.
 */
#include "kind_table.h"

#include <algorithm>

namespace cuekit::cuestats {

kind_figures* kind_table::find(std::int32_t kind) {
    std::uint32_t h = static_cast<std::uint32_t>(kind) * 0x9E3779B1u;
    // The product's top 11 bits give a slot from 0 to 2047; with at most 1000 filled, probing
    // meets an empty one.
    for (std::size_t i = h >> 21;; i = (i + 1) & (slots - 1)) {
        std::uint16_t row = slot_row_[i];
        if (row == 0) {
            if (size_ == capacity) return nullptr;
            rows_[size_].kind = kind;
            slot_row_[i] = static_cast<std::uint16_t>(++size_);
            return &rows_[size_ - 1];
        }
        if (rows_[row - 1].kind == kind) return &rows_[row - 1];
    }
}

void kind_table::sorted(kind_figures* out) const {
    std::copy(rows_, rows_ + size_, out);
    std::sort(out, out + size_, [](const kind_figures& a, const kind_figures& b) { return a.kind < b.kind; });
}

}  // namespace cuekit::cuestats
