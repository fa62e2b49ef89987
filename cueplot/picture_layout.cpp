#include "picture_layout.h"

#include <algorithm>
#include <cmath>

#include "palette.h"

namespace cuekit::cueplot {

const char* picture_layout::slot_colour(int slot) const {
    int row = row_of_slot[slot];
    return row >= 0 && row < kind_slots::tracked && slot != kind_slots::other ? kind_colours[row] : other_colour;
}

namespace {

// Characters of the widest integer label between low and high.
int label_chars(double low, double high) {
    auto chars = [](double v) {
        int n = v < 0 ? 2 : 1;
        for (double m = std::fabs(v); m >= 10; m /= 10) ++n;
        return n;
    };
    return std::max(chars(low), chars(high));
}

// Pixels of a label of that many characters at 11 or 12 pixels, generously.
double label_width(int chars) { return chars * 7.0; }

}  // namespace

picture_layout lay_out(const entry_collector& entries, int width, int height) {
    picture_layout l{};
    l.width = width;
    l.height = height;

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

    // Room below the panels for the tick labels and the axis names; to the
    // left of each for the labels of its vertical axis (and of the plane's
    // axis name), as wide as the numbers need.
    const kind_slots& kinds = entries.kinds();
    int kind_chars = 5;  // "other"
    if (kinds.size() > 0) kind_chars = std::max(kind_chars, label_chars(kinds.kind_at(0), kinds.kind_at(kinds.size() - 1)));
    int y_chars = label_chars(l.view_y, l.view_y + l.view_span);
    constexpr double bottom = 44, right = 16;
    double left = std::max(64.0, label_width(y_chars) + 30);
    double gap = std::max(96.0, label_width(kind_chars) + 40);
    l.plane_size = std::min(height - picture_layout::panel_top - bottom, (width - left - gap - right) * 0.5);
    l.plane_left = left;
    l.line_left = left + l.plane_size + gap;
    l.line_width = width - right - l.line_left;
    l.line_height = l.plane_size;
    int x_chars = label_chars(l.view_x, l.view_x + l.view_span);
    int t_chars = label_chars(l.time_from, l.time_from + l.time_span);
    l.plane_ticks = std::clamp(static_cast<int>(l.plane_size / (label_width(x_chars) + 20)), 2, 6);
    l.time_ticks = std::clamp(static_cast<int>(l.line_width / (label_width(t_chars) + 24)), 2, 8);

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

}  // namespace cuekit::cueplot
