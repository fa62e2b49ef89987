#pragma once

#include "entry_collector.h"
#include "picture_layout.h"
#include "picture_text.h"
#include "svg_picture.h"

namespace cuekit::cueplot {

// Writes one self-contained HTML page: the SVG picture, a time control (a
// slider with the id "time" and a play button) and the fields of the entry
// under the pointer, driven by a script in the page and the entries written
// into it as numbers. The page takes its starting time from the fragment of
// its address (#t=1234).
void write_html(picture_text& out, const picture_layout& layout, const entry_collector& entries,
                const picture_source& source);

// The page's script, which reads the data written before it (page_script.cpp).
extern const char* const page_script;

}  // namespace cuekit::cueplot
