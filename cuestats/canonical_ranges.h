#pragma once

#include <cstddef>
#include <cstdint>

#include "canonical_fields.h"
#include "cuekit/entry_reader.h"

namespace cuekit::cuestats {

// The lowest and highest of the fields after the time over the lines of
// canonical runs, as keys that order as the values do: twice the value for an
// integer, and micro_key_value's key for a real.
struct canonical_ranges {
    enum field { d, x, y, angle, zx, zy, flag, fields };
    std::int64_t lowest[fields];
    std::int64_t highest[fields];

    canonical_ranges() { clear(); }
    void clear() {
        for (int f = 0; f < fields; ++f) {
            lowest[f] = INT64_MAX;
            highest[f] = INT64_MIN;
        }
    }
    void add_range(int f, std::int64_t low, std::int64_t high) {
        lowest[f] = low < lowest[f] ? low : lowest[f];
        highest[f] = high > highest[f] ? high : highest[f];
    }
    void add(const canonical_values& v) {
        const std::int64_t keys[fields] = {2 * std::int64_t{v.d}, 2 * std::int64_t{v.x}, 2 * std::int64_t{v.y}, v.angle,
                                           v.zx, v.zy, 2 * std::int64_t{v.flag}};
        for (int f = 0; f < fields; ++f) add_range(f, keys[f], keys[f]);
    }
    // The line whose time field ends at time_end, the plain way.
    void add_line(const char* time_end) {
        canonical_values v;
        canonical_line_fields(time_end, v);
        add(v);
    }
};

// Adds the fields of the lines of a run to the ranges.
using run_ranges = void (*)(const canonical_run& run, canonical_ranges& ranges);

// Line by line with canonical_line_fields: the plain way, and that of
// processors without AVX2.
void canonical_run_ranges_plain(const canonical_run& run, canonical_ranges& ranges);

// With AVX2 (and BMI1, BMI2): four fields at a time in one vector, the ranges
// kept in two others.
void canonical_run_ranges_avx2(const canonical_run& run, canonical_ranges& ranges);

// With AVX-512 (BW, VBMI and VBMI2, and BMI2): each line's fields taken apart
// and summed in one vector, the ranges kept in another.
void canonical_run_ranges_avx512(const canonical_run& run, canonical_ranges& ranges);
bool processor_runs_avx512_ranges();

// The widest way that the reader's kernel table allows (so CUEKIT_KERNELS
// chooses for both): AVX-512 with the AVX-512 table, AVX2 with the AVX2 one,
// else the plain way.
run_ranges chosen_run_ranges();

}  // namespace cuekit::cuestats
