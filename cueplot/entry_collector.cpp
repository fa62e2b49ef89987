/*
 * Summarises a stream of script entries without holding them all. Each entry first updates the
 * extent and its kind's slot count; early ones are then kept whole, and once keep_limit is reached
 * they are turned into counts per slot, on an x-y grid and a row of time bins, where later entries
 * go directly. When an axis must widen, its cells are merged in pairs, so the entries themselves
 * are not needed again.
 */
#include "entry_collector.h"

#include <algorithm>

namespace cuekit::cueplot {

namespace {
constexpr std::size_t plane_size = std::size_t{entry_collector::plane_cells} * entry_collector::plane_cells;
}

entry_collector::entry_collector()
    : min_x(0), max_x(0), min_y(0), max_y(0), min_time(0), max_time(0) {
    // All the memory the collector will ever use, taken once.
    kept_.reserve(keep_limit);
}

void entry_collector::extend(int32_t kind, int32_t time, int32_t x, int32_t y) {
    // The first entry sets the extent outright; otherwise the constructor's zeros would stay in
    // it, and a lone x of 500 would give 0 to 500.
    if (count_ == 0) {
        min_x = max_x = x;
        min_y = max_y = y;
        min_time = max_time = time;
    } else {
        min_x = std::min<int64_t>(min_x, x);
        max_x = std::max<int64_t>(max_x, x);
        min_y = std::min<int64_t>(min_y, y);
        max_y = std::max<int64_t>(max_y, y);
        min_time = std::min<int64_t>(min_time, time);
        max_time = std::max<int64_t>(max_time, time);
    }
    ++count_;
    int evicted;
    slot_ = kinds_.slot_of(kind, evicted);
    // The old kind's counts must leave before the new entry is counted, or it would be moved along
    // with them if it takes over that slot.
    if (evicted >= 0) merge_into_other(evicted);
    ++slot_counts_[slot_];
}

void entry_collector::add(const cuekit::script_entry& e) {
    extend(e.kind, e.time, e.x, e.y);
    if (!binned_) {
        if (kept_.size() < keep_limit) {
            kept_.push_back(e);
            return;
        }
        // The entry that finds kept_ full is not in it, so it goes on to be binned below, once.
        start_bins();
    }
    bin(e.x, e.y, e.time, slot_);
}

void entry_collector::start_bins() {
    binned_ = true;
    plane_.assign(plane_size * kind_slots::count, 0);
    times_.assign(std::size_t{time_cells} * kind_slots::count, 0);
    scratch_.assign(plane_size, 0);
    // The extent already includes the entry being added, so no kept entry
    // makes an axis grow.
    x_axis_.start(plane_cells, min_x, max_x);
    y_axis_.start(plane_cells, min_y, max_y);
    time_axis_.start(time_cells, min_time, max_time);
    // Slots are looked up now rather than stored on arrival, since evictions may have changed them
    // in the meantime.
    for (const cuekit::script_entry& k : kept_) bin(k.x, k.y, k.time, kinds_.find(k.kind));
    kept_.clear();
    kept_.shrink_to_fit();
}

void entry_collector::grow_to(int64_t x, int64_t y, int64_t time) {
    while (!x_axis_.covers(x)) grow_x();
    while (!y_axis_.covers(y)) grow_y();
    while (!time_axis_.covers(time)) grow_time();
}

void entry_collector::merge_into_other(int slot) {
    slot_counts_[kind_slots::other] += slot_counts_[slot];
    slot_counts_[slot] = 0;
    // Before binning there are no cells to move, only the count.
    if (!binned_) return;
    uint64_t* from = &plane_[static_cast<std::size_t>(slot) * plane_size];
    uint64_t* to = &plane_[static_cast<std::size_t>(kind_slots::other) * plane_size];
    for (std::size_t i = 0; i < plane_size; ++i) {
        to[i] += from[i];
        from[i] = 0;
    }
    uint64_t* from_times = &times_[static_cast<std::size_t>(slot) * time_cells];
    uint64_t* to_times = &times_[static_cast<std::size_t>(kind_slots::other) * time_cells];
    for (int i = 0; i < time_cells; ++i) {
        to_times[i] += from_times[i];
        from_times[i] = 0;
    }
}

// All slots share the axis, so every grid is merged in the same call. With 4 cells of width 1 from
// origin 0, grow gives origin -2 and d = 2, so old cells 0 to 3 go to 1, 1, 2, 2. Merging in place
// would overwrite cell 1 before it is read, hence the scratch row.
void entry_collector::grow_x() {
    int d = x_axis_.grow();
    for (int s = 0; s < kind_slots::count; ++s) {
        uint64_t* grid = &plane_[static_cast<std::size_t>(s) * plane_size];
        for (int row = 0; row < plane_cells; ++row) {
            uint64_t* cells = grid + static_cast<std::size_t>(row) * plane_cells;
            uint64_t* merged = scratch_.data();
            std::fill(merged, merged + plane_cells, 0);
            for (int i = 0; i < plane_cells; ++i) merged[(i + d) >> 1] += cells[i];
            std::copy(merged, merged + plane_cells, cells);
        }
    }
}

void entry_collector::grow_y() {
    int d = y_axis_.grow();
    for (int s = 0; s < kind_slots::count; ++s) {
        uint64_t* grid = &plane_[static_cast<std::size_t>(s) * plane_size];
        // Whole rows are summed here, so the scratch must hold a full grid.
        std::fill(scratch_.begin(), scratch_.end(), 0);
        for (int row = 0; row < plane_cells; ++row) {
            uint64_t* to = scratch_.data() + static_cast<std::size_t>((row + d) >> 1) * plane_cells;
            const uint64_t* from = grid + static_cast<std::size_t>(row) * plane_cells;
            for (int i = 0; i < plane_cells; ++i) to[i] += from[i];
        }
        std::copy(scratch_.begin(), scratch_.end(), grid);
    }
}

void entry_collector::grow_time() {
    int d = time_axis_.grow();
    for (int s = 0; s < kind_slots::count; ++s) {
        uint64_t* bins = &times_[static_cast<std::size_t>(s) * time_cells];
        // Borrows the start of the grid scratch, which needs time_cells to be no more than
        // plane_size.
        uint64_t* merged = scratch_.data();
        std::fill(merged, merged + time_cells, 0);
        for (int i = 0; i < time_cells; ++i) merged[(i + d) >> 1] += bins[i];
        std::copy(merged, merged + time_cells, bins);
    }
}

}  // namespace cuekit::cueplot
