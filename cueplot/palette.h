#pragma once

#include "kind_slots.h"

namespace cuekit::cueplot {

// The colour of each kind, by its rank among the kinds of the script (the
// smallest kind first): ten hues that stay apart on screen and in print, and
// a grey for the kinds beyond the tenth. Documented in cueplot(1).
inline constexpr const char* kind_colours[kind_slots::tracked] = {
    "#1f77b4",  // blue
    "#ff7f0e",  // orange
    "#2ca02c",  // green
    "#d62728",  // red
    "#9467bd",  // purple
    "#8c564b",  // brown
    "#e377c2",  // pink
    "#17becf",  // cyan
    "#bcbd22",  // olive
    "#0b2a6f",  // navy
};
inline constexpr const char* other_colour = "#8a8a8a";

}  // namespace cuekit::cueplot
