#pragma once

#include "entry_collector.h"
#include "picture_layout.h"
#include "picture_text.h"

namespace cuekit::cueplot {

// Pixels of the stroke that shows an entry's angle, and the radius of its dot.
inline constexpr double angle_stroke = 9;
inline constexpr double dot_radius = 2.5;

// The entries in the plane: with every entry kept, a dot at (x, y) and a
// stroke towards its angle for each, kind by kind; once binned, the cells of
// each kind's grid that hold entries, the more the darker.
void write_plane_marks(picture_text& out, const picture_layout& layout, const entry_collector& entries);

// The entries on the timeline, row by row: a tick per kept entry in the upper
// part of its row, and below it a histogram of the entries per stretch of time
// (the only marks once binned).
void write_timeline_marks(picture_text& out, const picture_layout& layout, const entry_collector& entries);

}  // namespace cuekit::cueplot
