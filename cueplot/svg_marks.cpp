/*
 * Draws the entries as SVG path data and circles inside groups that the caller has already opened
 * and clipped. While the collector still keeps every entry, the marks come from the entries
 * themselves; once it is binned, they come from its fine grids, which group_cells folds into few
 * enough display cells to bound the output. Both panels write one group per row of the layout,
 * numbered by row, while counts are looked up by slot, with slot_of_row leading from one to the
 * other.
 */
#include "svg_marks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace cuekit::cueplot {

namespace {

// Display cells are at most this many across a panel's extent, whatever the
// script, which bounds the picture.
constexpr int plane_display_cells = 64;
// Upper bound on the bars in one timeline row; a narrow panel gets fewer, see histogram_of.
constexpr int max_time_bins = 240;
// Steps of opacity for binned cells, and so the most paths one kind can need in the plane.
constexpr int density_levels = 8;

// Grouping of the binned cells of one axis into display cells: display cell j
// covers [origin + j * width, origin + (j + 1) * width).
struct display_axis {
    int64_t origin;
    // The cell width as a power of two: a cell is 1 << shift units wide, so a position is turned
    // into a cell number by a subtraction and a shift.
    int shift;
    int cells;
};

// The widest fine cells grouped by a power of two so that [low, high] takes
// at most `limit` display cells.
display_axis group_cells(const binned_axis& fine, int64_t low, int64_t high, int limit) {
    display_axis d{};
    // Starting from the fine shift keeps a display cell from being narrower than a fine one, which
    // could not be split. For low 0, high 1000, limit 64 and a fine shift of 2, the passes give
    // 251, 126 and 63 cells, so the result is 63 cells of width 16.
    d.shift = fine.shift;
    while (true) {
        // The origin depends on the shift, so it is worked out again on each pass before the cells
        // are counted.
        d.origin = binned_axis::aligned(low, d.shift);
        int64_t n = ((high - d.origin) >> d.shift) + 1;
        if (n <= limit) {
            d.cells = static_cast<int>(n);
            return d;
        }
        ++d.shift;
    }
}

// Appends one closed rectangle to path data that the caller has opened. Only the first corner is
// absolute; the sides are relative lengths, so many rectangles can follow one another in a single
// path.
void rect_path(picture_text& out, double x0, double y0, double x1, double y1) {
    out << 'M';
    out.coordinate(x0);
    out << ' ';
    out.coordinate(y0);
    out << 'h';
    out.coordinate(x1 - x0);
    out << 'v';
    out.coordinate(y1 - y0);
    out << 'h';
    out.coordinate(x0 - x1);
    out << 'z';
}

// Goes through all kept entries twice for each row: first for the angle strokes, gathered in one
// path, then for the dots, which are therefore painted over the strokes. Later rows are painted
// over earlier ones.
void kept_plane(picture_text& out, const picture_layout& l, const entry_collector& entries) {
    const kind_slots& kinds = entries.kinds();
    for (int row = 0; row < l.rows; ++row) {
        int slot = l.slot_of_row[row];
        const char* colour = l.slot_colour(slot);
        out << "<g id=\"plane-kind-";
        out.integer(row);
        out << "\">\n<path fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"1.5\" d=\"";
        for (const cuekit::script_entry& e : entries.kept()) {
            // An entry whose angle is infinite or not a number loses only its stroke, since such a
            // value has no place in path data; its dot is still drawn below.
            if (kinds.find(e.kind) != slot || !std::isfinite(e.angle)) continue;
            out << 'M';
            out.coordinate(l.plane_x(e.x));
            out << ' ';
            out.coordinate(l.plane_y(e.y));
            out << 'l';
            out.coordinate(std::cos(e.angle) * angle_stroke);
            out << ' ';
            // Pixel rows count downwards, so the sine is negated: an angle of a quarter turn draws
            // a stroke 9 pixels up.
            out.coordinate(-std::sin(e.angle) * angle_stroke);
        }
        out << "\"/>\n<g fill=\"" << colour << "\">\n";
        for (const cuekit::script_entry& e : entries.kept()) {
            if (kinds.find(e.kind) != slot) continue;
            out << "<circle cx=\"";
            out.coordinate(l.plane_x(e.x));
            out << "\" cy=\"";
            out.coordinate(l.plane_y(e.y));
            out << "\" r=\"";
            out.coordinate(dot_radius);
            out << "\"/>\n";
        }
        out << "</g>\n</g>\n";
    }
}

// Works in two passes over the rows. The first folds each kind's fine grid into display cells and
// finds the fullest one; the second draws. They cannot be merged, because the opacity needs the
// maximum over all kinds and the stripes need to know which kinds share a cell.
void binned_plane(picture_text& out, const picture_layout& l, const entry_collector& entries) {
    display_axis dx = group_cells(entries.x_axis(), entries.min_x, entries.max_x, plane_display_cells);
    display_axis dy = group_cells(entries.y_axis(), entries.min_y, entries.max_y, plane_display_cells);
    const binned_axis& fx = entries.x_axis();
    const binned_axis& fy = entries.y_axis();
    // Only fine cells between the extremes are visited. The display grid was sized from the same
    // extremes, which keeps i and j below within it.
    int fine_x0 = fx.index(entries.min_x), fine_x1 = fx.index(entries.max_x);
    int fine_y0 = fy.index(entries.min_y), fine_y1 = fy.index(entries.max_y);

    // Ordered by slot, then display row, then display column. Slots that have no row in the layout
    // keep their zeros.
    std::vector<uint64_t> cells(static_cast<std::size_t>(kind_slots::count) * dx.cells * dy.cells, 0);
    // Starting at 1 keeps the logarithm below from being taken of zero.
    uint64_t most = 1;
    for (int row = 0; row < l.rows; ++row) {
        int slot = l.slot_of_row[row];
        const uint64_t* grid = entries.plane(slot);
        uint64_t* shown = &cells[static_cast<std::size_t>(slot) * dx.cells * dy.cells];
        for (int fy_i = fine_y0; fy_i <= fine_y1; ++fy_i) {
            int j = static_cast<int>((fy.cell_start(fy_i) - dy.origin) >> dy.shift);
            for (int fx_i = fine_x0; fx_i <= fine_x1; ++fx_i) {
                uint64_t n = grid[static_cast<std::size_t>(fy_i) * entry_collector::plane_cells + fx_i];
                if (n == 0) continue;
                int i = static_cast<int>((fx.cell_start(fx_i) - dx.origin) >> dx.shift);
                uint64_t& c = shown[static_cast<std::size_t>(j) * dx.cells + i];
                c += n;
                most = std::max(most, c);
            }
        }
    }
    // Zero when no display cell holds more than one entry; the division is then skipped and filled
    // cells take the top level. With a maximum of 1000, a count of 1 gives level 1, 10 gives 1 +
    // int(2.67) = 3, and 1000 gives 1 + int(7.999) = 8. Without the 0.001 taken off, the fullest
    // cell would land on level 9 and never be drawn.
    double log_most = std::log(static_cast<double>(most));
    for (int row = 0; row < l.rows; ++row) {
        int slot = l.slot_of_row[row];
        const uint64_t* shown = &cells[static_cast<std::size_t>(slot) * dx.cells * dy.cells];
        out << "<g id=\"plane-kind-";
        out.integer(row);
        out << "\" fill=\"" << l.slot_colour(slot) << "\">\n";
        // Opacity belongs to a whole path, so cells are gathered by level, one path each. The path
        // is opened at the first cell found, so a level without cells writes nothing.
        for (int level = 1; level <= density_levels; ++level) {
            bool opened = false;
            for (int j = 0; j < dy.cells; ++j) {
                for (int i = 0; i < dx.cells; ++i) {
                    uint64_t n = shown[static_cast<std::size_t>(j) * dx.cells + i];
                    if (n == 0) continue;
                    // Levels by the logarithm of the count, so that a cell of a
                    // few entries still shows beside one of millions.
                    int at = log_most > 0 ? 1 + static_cast<int>(std::log(static_cast<double>(n)) / log_most * (density_levels - 0.001))
                                          : density_levels;
                    if (at != level) continue;
                    if (!opened) {
                        out << "<path fill-opacity=\"";
                        // Runs from about 0.34 at level 1 to 1 at level 8.
                        out.coordinate(0.25 + 0.75 * level / density_levels);
                        out << "\" d=\"";
                        opened = true;
                    }
                    // A cell that several kinds share is split into upright
                    // stripes, one per kind in row order, so none hides another.
                    std::size_t at_cell = static_cast<std::size_t>(j) * dx.cells + i;
                    // stripe counts the earlier rows present in this cell and stripes all of them,
                    // this row included, so the division by stripes is never by zero. If rows 0
                    // and 2 share a cell, row 2 gets stripe 1 of 2, the right half.
                    int stripe = 0, stripes = 0;
                    for (int other = 0; other < l.rows; ++other) {
                        bool here = cells[static_cast<std::size_t>(l.slot_of_row[other]) * dx.cells * dy.cells + at_cell] > 0;
                        stripe += here && other < row;
                        stripes += here;
                    }
                    // Edges are computed as 64-bit integers before conversion, so neighbouring
                    // cells get exactly the same edge.
                    double x0 = l.plane_x(static_cast<double>(dx.origin + (int64_t{i} << dx.shift)));
                    double x1 = l.plane_x(static_cast<double>(dx.origin + (int64_t{i + 1} << dx.shift)));
                    double y0 = static_cast<double>(dy.origin + (int64_t{j} << dy.shift));
                    double y1 = static_cast<double>(dy.origin + (int64_t{j + 1} << dy.shift));
                    double w = (x1 - x0) / stripes;
                    rect_path(out, x0 + stripe * w, l.plane_y(y1), x0 + (stripe + 1) * w, l.plane_y(y0));
                }
            }
            if (opened) out << "\"/>\n";
        }
        out << "</g>\n";
    }
}

// Counts per stretch of time and per slot: stretch k covers
// [from + k * width, from + (k + 1) * width).
struct time_histogram {
    // Kept as doubles because they are used only to place bars through line_x; the counting itself
    // is done in integers.
    double from = 0, width = 1;
    int bins = 0;
    std::vector<uint64_t> counts;  // slot-major
    uint64_t at(int slot, int k) const { return counts[static_cast<std::size_t>(slot) * bins + k]; }
};

time_histogram histogram_of(const picture_layout& l, const entry_collector& entries) {
    time_histogram h;
    // Aims at bars about three pixels wide or more: a panel 600 pixels wide allows 200 stretches,
    // one of 900 is held to 240. The lower bound of 1 keeps the divisions below valid.
    int limit = std::clamp(static_cast<int>(l.line_width / 3), 1, max_time_bins);
    if (entries.binned()) {
        const binned_axis& fine = entries.time_axis();
        display_axis d = group_cells(fine, entries.min_time, entries.max_time, limit);
        h.from = static_cast<double>(d.origin);
        h.width = static_cast<double>(int64_t{1} << d.shift);
        h.bins = d.cells;
        h.counts.assign(static_cast<std::size_t>(kind_slots::count) * h.bins, 0);
        int first = fine.index(entries.min_time), last = fine.index(entries.max_time);
        for (int s = 0; s < kind_slots::count; ++s) {
            const uint64_t* bins = entries.times(s);
            for (int i = first; i <= last; ++i) {
                int k = static_cast<int>((fine.cell_start(i) - d.origin) >> d.shift);
                h.counts[static_cast<std::size_t>(s) * h.bins + k] += bins[i];
            }
        }
    } else {
        // Both ends count, hence the 1. The width is rounded up so that the stretches stay within
        // the limit: times 0 to 2980 with a limit of 240 give a span of 2981, a width of 13 and
        // 230 stretches, and the latest time falls in the last one, number 229.
        int64_t span = entries.max_time - entries.min_time + 1;
        int64_t width = (span + limit - 1) / limit;
        h.from = static_cast<double>(entries.min_time);
        h.width = static_cast<double>(width);
        h.bins = static_cast<int>((span + width - 1) / width);
        h.counts.assign(static_cast<std::size_t>(kind_slots::count) * h.bins, 0);
        for (const cuekit::script_entry& e : entries.kept()) {
            int k = static_cast<int>((e.time - entries.min_time) / width);
            ++h.counts[static_cast<std::size_t>(entries.kinds().find(e.kind)) * h.bins + k];
        }
    }
    return h;
}

}  // namespace

void write_plane_marks(picture_text& out, const picture_layout& l, const entry_collector& entries) {
    if (entries.count() == 0) return;
    if (entries.binned()) {
        binned_plane(out, l, entries);
    } else {
        kept_plane(out, l, entries);
    }
}

void write_timeline_marks(picture_text& out, const picture_layout& l, const entry_collector& entries) {
    if (entries.count() == 0) return;
    double rh = l.row_height();
    bool kept = !entries.binned();
    // With ticks, the histogram takes the lower half of a row, else nearly all of it.
    double bar_room = rh * (kept ? 0.45 : 0.8);
    time_histogram h = histogram_of(l, entries);
    for (int row = 0; row < l.rows; ++row) {
        int slot = l.slot_of_row[row];
        const char* colour = l.slot_colour(slot);
        double top = l.row_top(row);
        out << "<g id=\"timeline-kind-";
        out.integer(row);
        out << "\">\n";
        if (kept) {
            out << "<path stroke=\"" << colour << "\" stroke-width=\"1\" d=\"";
            // In a row 100 pixels high the ticks take 10 to 40 and the bars at most 47 to 92, so
            // the two do not touch. Without ticks the bars may rise to 12.
            double tick_top = top + rh * 0.1, tick_height = rh * 0.3;
            for (const cuekit::script_entry& e : entries.kept()) {
                if (entries.kinds().find(e.kind) != slot) continue;
                out << 'M';
                out.coordinate(l.line_x(e.time));
                out << ' ';
                out.coordinate(tick_top);
                out << 'v';
                out.coordinate(tick_height);
            }
            out << "\"/>\n";
        }
        // Each row is scaled to its own fullest stretch, so bar heights compare within a kind but
        // not between kinds. Starting at 1 avoids dividing by zero for an empty row.
        uint64_t most = 1;
        for (int k = 0; k < h.bins; ++k) most = std::max(most, h.at(slot, k));
        out << "<path fill=\"" << colour << "\" fill-opacity=\"0.8\" d=\"";
        double base = top + rh * 0.92;
        for (int k = 0; k < h.bins; ++k) {
            uint64_t n = h.at(slot, k);
            if (n == 0) continue;
            double height = bar_room * static_cast<double>(n) / static_cast<double>(most);
            // The last stretch can end after the latest time; the clip path of the enclosing group
            // cuts off what leaves the panel.
            double x0 = l.line_x(h.from + k * h.width), x1 = l.line_x(h.from + (k + 1) * h.width);
            rect_path(out, x0, base - height, x1, base);
        }
        out << "\"/>\n</g>\n";
    }
}

}  // namespace cuekit::cueplot
