#pragma once

// What one run of driftgen makes, as its arguments give it.

#include <cstdint>

namespace cuekit::driftgen {

struct drift_settings {
    int32_t t;      // step between successive times, above 0 whenever there is an entry
    int32_t d;      // copied into every entry
    int32_t start;  // time of the first entry
    int32_t len;    // end of the time range, exclusive
    double zx;      // centre of zx
    double zy;      // centre of zy
};

// A run with times to write whose step can never reach <len>.
inline bool never_ends(const drift_settings& s) { return s.t <= 0 && s.start < s.len; }

}  // namespace cuekit::driftgen
