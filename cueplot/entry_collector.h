#pragma once

#include <cstdint>
#include <vector>

#include "binned_axis.h"
#include "cuekit/script_entry.h"
#include "kind_slots.h"

namespace cuekit::cueplot {

// Everything a picture is drawn from, gathered in one pass and in bounded
// memory. The first keep_limit entries are kept as they are; the next one
// turns the collector into counts: a grid of plane_cells x plane_cells per
// kind slot over x and y, and time_cells bins per kind slot over time, each
// laid over the extent seen so far and widened by merging cells as the
// extent grows (binned_axis).
class entry_collector {
public:
    static constexpr std::size_t keep_limit = 20000;
    static constexpr int plane_cells = 128;
    static constexpr int time_cells = 1024;

    entry_collector();

    void add(const cuekit::script_entry& e);
    // The same, once binned, from the four fields that counts need.
    void add_counted(int32_t kind, int32_t time, int32_t x, int32_t y) {
        extend(kind, time, x, y);
        bin(x, y, time, slot_);
    }

    uint64_t count() const { return count_; }
    bool binned() const { return binned_; }
    const std::vector<cuekit::script_entry>& kept() const { return kept_; }
    const kind_slots& kinds() const { return kinds_; }
    uint64_t slot_count(int slot) const { return slot_counts_[slot]; }

    // The extent of all entries (meaningful when count() > 0).
    int64_t min_x, max_x, min_y, max_y, min_time, max_time;

    // The counts, once binned.
    const binned_axis& x_axis() const { return x_axis_; }
    const binned_axis& y_axis() const { return y_axis_; }
    const binned_axis& time_axis() const { return time_axis_; }
    // Cells of a slot's plane grid, row by row (y index major).
    const uint64_t* plane(int slot) const { return &plane_[static_cast<std::size_t>(slot) * plane_cells * plane_cells]; }
    const uint64_t* times(int slot) const { return &times_[static_cast<std::size_t>(slot) * time_cells]; }

private:
    // Counts the entry in the extent and in its kind's slot (slot_).
    void extend(int32_t kind, int32_t time, int32_t x, int32_t y);
    void start_bins();
    void bin(int64_t x, int64_t y, int64_t time, int slot) {
        // Outside the grids' reach is rare: only while the extent grows.
        if (!x_axis_.covers(x) || !y_axis_.covers(y) || !time_axis_.covers(time)) grow_to(x, y, time);
        std::size_t cell = static_cast<std::size_t>(y_axis_.index(y)) * plane_cells + static_cast<std::size_t>(x_axis_.index(x));
        ++plane_[static_cast<std::size_t>(slot) * plane_cells * plane_cells + cell];
        ++times_[static_cast<std::size_t>(slot) * time_cells + static_cast<std::size_t>(time_axis_.index(time))];
    }
    void grow_to(int64_t x, int64_t y, int64_t time);
    void merge_into_other(int slot);
    void grow_x();
    void grow_y();
    void grow_time();

    uint64_t count_ = 0;
    int slot_ = 0;
    bool binned_ = false;
    std::vector<cuekit::script_entry> kept_;
    kind_slots kinds_;
    uint64_t slot_counts_[kind_slots::count] = {};

    binned_axis x_axis_, y_axis_, time_axis_;
    std::vector<uint64_t> plane_;
    std::vector<uint64_t> times_;
    std::vector<uint64_t> scratch_;
};

}  // namespace cuekit::cueplot
