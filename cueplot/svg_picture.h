#pragma once

#include <vector>

#include "entry_collector.h"
#include "picture_layout.h"
#include "picture_text.h"

namespace cuekit::cueplot {

// What the title says the picture is of: the file operands ("-" and none for
// standard input).
struct picture_source {
    const std::vector<const char*>& files;
};

// Writes the picture as an SVG 1.1 element: the title line, the legend, the
// plane and the timeline. A standalone image starts with the XML declaration;
// within a page (in_page) the same element is written without it.
void write_svg(picture_text& out, const picture_layout& layout, const entry_collector& entries,
               const picture_source& source, bool in_page);

// The title line: "scene.txt: 75 entries, time 0 to 2980", escaped.
void write_title(picture_text& out, const entry_collector& entries, const picture_source& source);

}  // namespace cuekit::cueplot
