#pragma once

#include <cstdint>

// What one run of driftgen makes, as its arguments give it.
struct drift_settings {
    int32_t t;      // step between successive times, above 0
    int32_t d;      // copied into every entry
    int32_t start;  // time of the first entry
    int32_t len;    // end of the time range, exclusive
    double zx;      // centre of zx
    double zy;      // centre of zy
};
