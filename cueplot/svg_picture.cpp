/*
 * Writes the whole picture as SVG text in painting order, since later elements cover earlier ones:
 * background, title, legend, then the two panels. In each panel the frame and axes come first and
 * the marks go on top, in a group clipped to the frame's box. Axes and marks take their positions
 * from the same picture_layout, which keeps them in line. Several helpers only open an element, so
 * their callers must write the closing tags.
 */
#include "svg_picture.h"

#include <cstring>

#include "axis_ticks.h"
#include "svg_marks.h"

namespace cuekit::cueplot {

namespace {

// Writes a leading blank, so it can directly follow a tag name or another attribute. The name goes
// out as given.
void attribute(picture_text& out, const char* name, double value) {
    out << ' ' << name << "=\"";
    out.coordinate(value);
    out << '"';
}

void line(picture_text& out, double x1, double y1, double x2, double y2, const char* stroke) {
    out << "<line";
    attribute(out, "x1", x1);
    attribute(out, "y1", y1);
    attribute(out, "x2", x2);
    attribute(out, "y2", y2);
    out << " stroke=\"" << stroke << "\"/>\n";
}

// Leaves the element open: the caller writes the content and then the closing tag. y is the
// baseline of the text, not its top.
void text_at(picture_text& out, double x, double y, const char* anchor) {
    out << "<text";
    attribute(out, "x", x);
    attribute(out, "y", y);
    out << " text-anchor=\"" << anchor << "\">";
}

// A panel's rectangle: where its frame is drawn and what its marks are clipped to.
struct panel_box {
    // In pixels of the picture, with x and y at the upper left corner.
    double x, y, width, height;
};

panel_box plane_box(const picture_layout& l) {
    return {l.plane_left, picture_layout::panel_top, l.plane_size, l.plane_size};
}

panel_box timeline_box(const picture_layout& l) {
    return {l.line_left, picture_layout::panel_top, l.line_width, l.line_height};
}

void box_attributes(picture_text& out, const panel_box& b) {
    attribute(out, "x", b.x);
    attribute(out, "y", b.y);
    attribute(out, "width", b.width);
    attribute(out, "height", b.height);
}

// The fill is opaque, so the frame has to be written before the grid lines and marks of its panel
// or it would hide them.
void frame(picture_text& out, const char* id, const panel_box& b) {
    out << "<rect id=\"" << id << "\"";
    box_attributes(out, b);
    out << " fill=\"#fcfcfc\" stroke=\"#333333\"/>\n";
}

// Opens the group "<panel>-marks", clipped to the panel's box by "<panel>-clip".
void open_marks(picture_text& out, const char* panel, const panel_box& b) {
    // The clip path is found by its id, so each panel name may be used only once in a document.
    // The group stays open for the marks, and the caller closes it.
    out << "<clipPath id=\"" << panel << "-clip\"><rect";
    box_attributes(out, b);
    out << "/></clipPath>\n<g id=\"" << panel << "-marks\" clip-path=\"url(#" << panel << "-clip)\">\n";
}

// The ticks along the bottom of a panel that spans [top, bottom]: a grid line
// up the panel, a tick below it and its value, each at x_of(value).
template <typename ToPixel>
void ticks_across(picture_text& out, const axis_ticks& t, double top, double bottom, ToPixel x_of) {
    // The grid line is drawn first and the darker tick continues it 5 pixels below the panel. A
    // count of zero draws nothing.
    for (int i = 0; i < t.count; ++i) {
        int64_t v = t.first + i * t.step;
        double x = x_of(static_cast<double>(v));
        line(out, x, top, x, bottom, "#e4e4e4");
        line(out, x, bottom, x, bottom + 5, "#333333");
        text_at(out, x, bottom + 17, "middle");
        out.whole(v);
        out << "</text>\n";
    }
}

// The digits a number takes, for rough text widths.
int digits(int64_t v) {
    // A minus sign counts as one character, so -120 gives 4.
    int n = v < 0 ? 2 : 1;
    // The sign is removed in unsigned arithmetic, because negating the lowest 64-bit value as a
    // signed number would overflow.
    for (uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); m >= 10; m /= 10) ++n;
    return n;
}

void write_plane_axes(picture_text& out, const picture_layout& l) {
    double top = picture_layout::panel_top, bottom = top + l.plane_size;
    double left = l.plane_left, right = left + l.plane_size;
    frame(out, "plane-frame", plane_box(l));
    // The same view_span serves x and y, and the panel is square, so a unit has the same length in
    // both directions and angles are shown undistorted.
    axis_ticks t = ticks_for(l.view_x, l.view_x + l.view_span, l.plane_ticks);
    out << "<g font-size=\"11\" fill=\"#222222\">\n";
    ticks_across(out, t, top, bottom, [&l](double x) { return l.plane_x(x); });
    t = ticks_for(l.view_y, l.view_y + l.view_span, 6);
    for (int i = 0; i < t.count; ++i) {
        int64_t v = t.first + i * t.step;
        double y = l.plane_y(static_cast<double>(v));
        line(out, left, y, right, y, "#e4e4e4");
        line(out, left - 5, y, left, y, "#333333");
        // Text stands on its baseline, so the 4 pixels added bring the middle of the digits level
        // with the tick.
        text_at(out, left - 8, y + 4, "end");
        out.whole(v);
        out << "</text>\n";
    }
    out << "</g>\n<g font-size=\"12\" font-style=\"italic\">\n";
    text_at(out, (left + right) / 2, bottom + 36, "middle");
    out << "x</text>\n";
    text_at(out, 12, (top + bottom) / 2 + 4, "middle");
    out << "y</text>\n</g>\n";
}

void write_timeline_axes(picture_text& out, const picture_layout& l, const entry_collector& entries) {
    double top = picture_layout::panel_top, bottom = top + l.line_height;
    double left = l.line_left, right = left + l.line_width;
    frame(out, "timeline-frame", timeline_box(l));
    axis_ticks t = ticks_for(l.time_from, l.time_from + l.time_span, l.time_ticks);
    out << "<g font-size=\"11\" fill=\"#222222\">\n";
    ticks_across(out, t, top, bottom, [&l](double time) { return l.line_x(time); });
    out << "</g>\n<g font-size=\"12\">\n";
    for (int row = 0; row < l.rows; ++row) {
        double y = l.row_top(row);
        // The first row needs no separator, as its upper edge is the frame's.
        if (row > 0) line(out, left, y, right, y, "#bbbbbb");
        text_at(out, left - 8, y + l.row_height() / 2 + 4, "end");
        int slot = l.slot_of_row[row];
        // This slot gathers several kinds and has no number of its own, so it is labelled with a
        // word instead of asking kind_at.
        if (slot == kind_slots::other) {
            out << "other";
        } else {
            out.integer(entries.kinds().kind_at(row));
        }
        out << "</text>\n";
    }
    out << "</g>\n<g font-size=\"12\" font-style=\"italic\">\n";
    text_at(out, (left + right) / 2, bottom + 36, "middle");
    out << "time</text>\n";
    text_at(out, left - 8, top - 6, "end");
    out << "kind</text>\n</g>\n";
}

// One swatch and "kind 3: 120" per row, in row order, along one line.
void write_legend(picture_text& out, const picture_layout& l, const entry_collector& entries) {
    out << "<g id=\"legend\" font-size=\"12\">\n";
    double x = 16, y = picture_layout::legend_baseline;
    for (int row = 0; row < l.rows; ++row) {
        int slot = l.slot_of_row[row];
        out << "<rect";
        attribute(out, "x", x);
        attribute(out, "y", y - 10);
        out << " width=\"11\" height=\"11\" fill=\"" << l.slot_colour(slot) << "\"/>\n";
        text_at(out, x + 15, y, "start");
        // The length of the label in characters, counted alongside the writing because the text is
        // not measured. It must be kept in step with the words written.
        int chars;
        if (slot == kind_slots::other) {
            out << "other kinds";
            chars = 11;
        } else {
            int32_t kind = entries.kinds().kind_at(row);
            out << "kind ";
            out.integer(kind);
            chars = 5 + digits(kind);
        }
        uint64_t n = entries.slot_count(slot);
        out << ": ";
        out.whole(static_cast<int64_t>(n));
        chars += 2 + digits(static_cast<int64_t>(n));
        out << "</text>\n";
        // Moves on by 15 pixels for the swatch, about 7 for each character and a gap of 18. For
        // "kind 3: 120" that is 11 characters and 110 pixels. The line does not wrap, however many
        // rows there are.
        x += 15 + chars * 7 + 18;
    }
    out << "</g>\n";
}

}  // namespace

// Names at most three operands and counts the rest: five files give "a, b, c and 2 more". The
// names come from the command line, so they go through escaped; the remaining text is fixed words
// and numbers.
void write_title(picture_text& out, const entry_collector& entries, const picture_source& source) {
    std::size_t shown = 0;
    for (const char* name : source.files) {
        // Tested before a name is written, so the tail appears only when a fourth operand exists;
        // exactly three are all named.
        if (shown == 3) {
            out << " and ";
            out.whole(static_cast<int64_t>(source.files.size() - shown));
            out << " more";
            break;
        }
        if (shown > 0) out << ", ";
        if (std::strcmp(name, "-") == 0) {
            out << "standard input";
        } else {
            out.escaped(name);
        }
        ++shown;
    }
    if (source.files.empty()) out << "standard input";
    out << ": ";
    out.whole(static_cast<int64_t>(entries.count()));
    out << (entries.count() == 1 ? " entry" : " entries");
    // Without entries there is no earliest or latest time to show, so the title ends after the
    // count.
    if (entries.count() > 0) {
        out << ", time ";
        out.whole(entries.min_time);
        out << " to ";
        out.whole(entries.max_time);
    }
}

void write_svg(picture_text& out, const picture_layout& l, const entry_collector& entries,
               const picture_source& source, bool in_page) {
    // XML allows the declaration only at the very start of a document, so it cannot stand in front
    // of an element inside a page.
    if (!in_page) out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" id=\"picture\" width=\"";
    out.integer(l.width);
    out << "\" height=\"";
    out.integer(l.height);
    out << "\" viewBox=\"0 0 ";
    out.integer(l.width);
    out << ' ';
    out.integer(l.height);
    out << "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n<title>";
    // The title is written twice: here as the document's title, which viewers may show as a
    // tooltip, and below as the visible line.
    write_title(out, entries, source);
    out << "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    out << "<text id=\"title\" x=\"16\"";
    attribute(out, "y", picture_layout::title_baseline);
    out << " font-size=\"16\" font-weight=\"bold\">";
    write_title(out, entries, source);
    out << "</text>\n";
    write_legend(out, l, entries);

    out << "<g id=\"plane\">\n";
    write_plane_axes(out, l);
    open_marks(out, "plane", plane_box(l));
    write_plane_marks(out, l, entries);
    // Closes two groups, the marks opened by open_marks and then the panel itself.
    out << "</g>\n</g>\n";

    out << "<g id=\"timeline\">\n";
    write_timeline_axes(out, l, entries);
    open_marks(out, "timeline", timeline_box(l));
    write_timeline_marks(out, l, entries);
    out << "</g>\n</g>\n</svg>\n";
}

}  // namespace cuekit::cueplot
