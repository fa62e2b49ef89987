#pragma once

#include <cstdint>

#include "entry_collector.h"
#include "kind_slots.h"

namespace cuekit::cueplot {

// Where everything goes in a picture of a given size, and how the script's
// units map to pixels. The plane keeps one scale for x and y, so that a circle
// stays round, with y growing upwards; the timeline has time across and one
// row per kind, the smallest kind at the top and the other kinds last.
struct picture_layout {
    int width, height;

    static constexpr double title_baseline = 24;
    static constexpr double legend_baseline = 48;
    static constexpr double panel_top = 66;

    // The plane: a square of side plane_size showing [view_x, view_x + view_span]
    // across and [view_y, view_y + view_span] up.
    double plane_left, plane_size;
    double view_x, view_y, view_span;

    // The timeline: [time_from, time_from + time_span] across.
    double line_left, line_width, line_height;
    double time_from, time_span;

    // Ticks wanted across the plane and the timeline, as many as their labels leave room for.
    int plane_ticks, time_ticks;

    int rows;                          // kinds drawn (the other kinds as one), 0 for no entries
    int row_of_slot[kind_slots::count];  // -1 for a slot not drawn
    int slot_of_row[kind_slots::count];

    double plane_x(double x) const { return plane_left + (x - view_x) / view_span * plane_size; }
    double plane_y(double y) const { return panel_top + plane_size - (y - view_y) / view_span * plane_size; }
    double line_x(double t) const { return line_left + (t - time_from) / time_span * line_width; }
    double row_height() const { return line_height / (rows > 0 ? rows : 1); }
    double row_top(int row) const { return panel_top + row * row_height(); }
    const char* slot_colour(int slot) const;
};

picture_layout lay_out(const entry_collector& entries, int width, int height);

}  // namespace cuekit::cueplot
