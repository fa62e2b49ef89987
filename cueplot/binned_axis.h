#pragma once

#include <cstdint>

namespace cuekit::cueplot {

// One axis of a fixed number of cells, each 2^shift units wide, the first
// starting at origin (a multiple of the width). Values outside make it grow:
// each step doubles the width about the old centre, so that two old cells
// fall into one new cell and counts can be merged without going back to the
// entries. Whatever the order of the values, the cells stay aligned to
// multiples of their width, so a grid ends up the same for the same extent.
struct binned_axis {
    int64_t origin = 0;
    int shift = 0;
    int cells = 0;

    int64_t width() const { return int64_t{1} << shift; }
    bool covers(int64_t v) const {
        return static_cast<uint64_t>(v - origin) >> shift < static_cast<uint64_t>(cells);
    }
    int index(int64_t v) const { return static_cast<int>((v - origin) >> shift); }
    int64_t cell_start(int i) const { return origin + (int64_t{i} << shift); }

    // The narrowest cells, in `count` of them, that hold [low, high].
    void start(int count, int64_t low, int64_t high) {
        cells = count;
        shift = 0;
        while (true) {
            origin = aligned(low, shift);
            if (high - origin < (int64_t{cells} << shift)) return;
            ++shift;
        }
    }

    // Doubles the cell width; returns the offset d such that old cell i is
    // new cell (i + d) / 2.
    int grow() {
        int64_t old_origin = origin;
        origin = aligned(old_origin - (int64_t{cells} << shift) / 2, shift + 1);
        ++shift;
        return static_cast<int>((old_origin - origin) >> (shift - 1));
    }

    static int64_t aligned(int64_t v, int s) { return v & ~((int64_t{1} << s) - 1); }
};

}  // namespace cuekit::cueplot
