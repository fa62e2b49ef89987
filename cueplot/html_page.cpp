/*
 * Builds the page in one forward pass: head and styles, the SVG, the slider and play button, the
 * data as a JavaScript object, then the script. That order matters, since the script runs as soon
 * as it is parsed and by then needs both the elements it looks up and the cueplotData global. The
 * geometry comes from the same layout that write_svg gets, so marks the script adds line up with
 * the drawn panels.
 */
#include "html_page.h"

#include "svg_marks.h"

namespace cuekit::cueplot {

namespace {

// The trailing comma is legal before a closing brace in JavaScript, so the last field needs no
// special case.
void field(picture_text& out, const char* name, double value) {
    out << name << ':';
    out.coordinate(value);
    out << ',';
}

// The data the page's script draws from, as one object literal.
void write_data(picture_text& out, const picture_layout& l, const entry_collector& entries) {
    out << "var cueplotData = {\n plane: {";
    field(out, "left", l.plane_left);
    field(out, "top", picture_layout::panel_top);
    field(out, "size", l.plane_size);
    field(out, "x", l.view_x);
    field(out, "y", l.view_y);
    // The script divides by this span; lay_out pads it to at least 2, so rounding to 0.01 cannot
    // make it 0.
    field(out, "span", l.view_span);
    out << "},\n timeline: {";
    field(out, "left", l.line_left);
    field(out, "top", picture_layout::panel_top);
    field(out, "width", l.line_width);
    field(out, "height", l.line_height);
    field(out, "from", l.time_from);
    field(out, "span", l.time_span);
    out << "},\n mark: {";
    field(out, "stroke", angle_stroke);
    field(out, "radius", dot_radius);
    out << "},\n count: ";
    out.whole(static_cast<int64_t>(entries.count()));
    out << ",\n minTime: ";
    out.whole(entries.count() > 0 ? entries.min_time : 0);
    out << ",\n maxTime: ";
    out.whole(entries.count() > 0 ? entries.max_time : 0);
    out << ",\n binned: " << (entries.binned() ? "true" : "false") << ",\n kinds: [";
    for (int rank = 0; rank < entries.kinds().size(); ++rank) {
        if (rank > 0) out << ',';
        out.integer(entries.kinds().kind_at(rank));
    }
    out << "],\n colours: [";
    // In row order, with the shared colour last: rowOf in the script answers kinds.length for a
    // kind not listed, so with ten kinds listed, index 10 must be the colour of the others.
    for (int row = 0; row < l.rows; ++row) {
        if (row > 0) out << ',';
        out << '"' << l.slot_colour(l.slot_of_row[row]) << '"';
    }
    out << "],\n entries: [\n";
    // Nine numbers per entry, in line order.
    for (const cuekit::script_entry& e : entries.kept()) {
        out.integer(e.kind);
        out << ',';
        out.integer(e.time);
        out << ',';
        out.integer(e.d);
        out << ',';
        out.integer(e.x);
        out << ',';
        out.integer(e.y);
        out << ',';
        out.script_real(e.angle);
        out << ',';
        out.script_real(e.zx);
        out << ',';
        out.script_real(e.zy);
        out << ',';
        out.integer(e.flag);
        // The comma after the last entry adds no element to the array, so the script's length / 9
        // stays the exact entry count.
        out << ",\n";
    }
    out << "]\n};\n";
}

}  // namespace

void write_html(picture_text& out, const picture_layout& l, const entry_collector& entries,
                const picture_source& source) {
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    write_title(out, entries, source);
    out << "</title>\n<style>\n"
           "body { margin: 0; font: 13px \"DejaVu Sans\", Verdana, Arial, sans-serif; color: #222222; background: #ffffff; }\n"
           "svg { display: block; }\n"
           "#controls { display: flex; align-items: center; gap: 10px; padding: 6px 16px; }\n"
           "#time { flex: 1; }\n"
           "#fields { margin: 0 16px 8px; min-height: 1.3em; font: 13px \"DejaVu Sans Mono\", monospace; }\n"
           "</style>\n</head>\n<body>\n";
    write_svg(out, l, entries, source, true);
    out << "<div id=\"controls\">\n<button id=\"play\" type=\"button\">Play</button>\n"
           "<input id=\"time\" type=\"range\" step=\"1\" min=\"";
    // The extent means something only when there are entries; an empty script gets a slider fixed
    // at 0.
    out.whole(entries.count() > 0 ? entries.min_time : 0);
    out << "\" max=\"";
    out.whole(entries.count() > 0 ? entries.max_time : 0);
    out << "\" value=\"";
    out.whole(entries.count() > 0 ? entries.max_time : 0);
    out << "\" aria-label=\"time\">\n<output id=\"time-label\" for=\"time\"></output>\n</div>\n"
           "<pre id=\"fields\"></pre>\n<script>\n";
    write_data(out, l, entries);
    out << "</script>\n<script>\n" << page_script << "</script>\n</body>\n</html>\n";
}

}  // namespace cuekit::cueplot
