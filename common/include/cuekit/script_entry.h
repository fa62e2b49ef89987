#pragma once

#include <cstdint>

namespace cuekit {

// One entry of a script: the nine numbers of an entry line, in line order.
struct script_entry {
    int32_t kind;
    int32_t time;
    int32_t d;
    int32_t x;
    int32_t y;
    double angle;
    double zx;
    double zy;
    int32_t flag;
};

// Field names, in line order, as the diagnostics name them.
inline constexpr const char* field_names[9] = {"kind", "time", "d", "x", "y", "angle", "zx", "zy", "flag"};

}  // namespace cuekit
