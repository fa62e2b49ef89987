#include "picture_layout.h"

#include <algorithm>

#include "palette.h"

namespace cueplot {

const char* picture_layout::slot_colour(int slot) const {
    int row = row_of_slot[slot];
    return row >= 0 && row < kind_slots::tracked && slot != kind_slots::other ? kind_colours[row] : other_colour;
}

picture_layout lay_out(const entry_collector& entries, int width, int height) {
    picture_layout l{};
    l.width = width;
    l.height = height;

    // Room below the panels for the tick labels and the axis names; to the
    // left of each for the labels of its vertical axis.
    constexpr double bottom = 44, left = 64, gap = 96, right = 16;
    l.plane_size = std::min(height - picture_layout::panel_top - bottom, (width - left - gap - right) * 0.5);
    l.plane_left = left;
    l.line_left = left + l.plane_size + gap;
    l.line_width = width - right - l.line_left;
    l.line_height = l.plane_size;

    bool any = entries.count() > 0;
    double min_x = any ? static_cast<double>(entries.min_x) : 0, max_x = any ? static_cast<double>(entries.max_x) : 0;
    double min_y = any ? static_cast<double>(entries.min_y) : 0, max_y = any ? static_cast<double>(entries.max_y) : 0;
    double span = std::max(max_x - min_x, max_y - min_y);
    double pad = span * 0.06 + 1;
    l.view_span = span + 2 * pad;
    l.view_x = (min_x + max_x) / 2 - l.view_span / 2;
    l.view_y = (min_y + max_y) / 2 - l.view_span / 2;

    double min_t = any ? static_cast<double>(entries.min_time) : 0;
    double max_t = any ? static_cast<double>(entries.max_time) : 0;
    double time_pad = (max_t - min_t) * 0.02 + 1;
    l.time_from = min_t - time_pad;
    l.time_span = max_t - min_t + 2 * time_pad;

    const kind_slots& kinds = entries.kinds();
    std::fill(std::begin(l.row_of_slot), std::end(l.row_of_slot), -1);
    l.rows = 0;
    for (int rank = 0; rank < kinds.size(); ++rank) {
        int slot = kinds.slot_at(rank);
        l.row_of_slot[slot] = l.rows;
        l.slot_of_row[l.rows++] = slot;
    }
    if (entries.slot_count(kind_slots::other) > 0) {
        l.row_of_slot[kind_slots::other] = l.rows;
        l.slot_of_row[l.rows++] = kind_slots::other;
    }
    return l;
}

}  // namespace cueplot
