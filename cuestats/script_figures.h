#pragma once

#include <cmath>
#include <cstdint>
#include <climits>

#include "cuekit/script_entry.h"
#include "canonical_ranges.h"
#include "kind_table.h"

namespace cuekit::cuestats {

// The lowest and highest of the values of an integer field (meaningful once
// there is a value), without a branch per value.
struct int_range {
    std::int32_t lowest = INT32_MAX;
    std::int32_t highest = INT32_MIN;

    void add(std::int32_t v) {
        lowest = v < lowest ? v : lowest;
        highest = v > highest ? v : highest;
    }
};

// Ranges order -0 below +0, so that the figures do not depend on the order
// of the entries.
inline bool below(double a, double b) { return a < b || (a == b && std::signbit(a) && !std::signbit(b)); }

// A real of a canonical line as an integer that orders as its value does:
// twice its value in millionths, less one for -0.
inline double micro_key_value(std::int64_t key) {
    if (key == -1) return -0.0;
    return static_cast<double>(key / 2) / 1e6;  // exact digits, one correctly rounded division
}

// The lowest and highest of a real field, over its finite values;
// not-a-number values and infinities are counted instead.
struct real_range {
    double lowest = INFINITY;
    double highest = -INFINITY;
    std::uint64_t finite = 0;
    std::uint64_t nan = 0;
    std::uint64_t inf = 0;
    // The canonical lines' reals, by key, merged into the above when read.
    std::int64_t lowest_key = INT64_MAX;
    std::int64_t highest_key = INT64_MIN;

    void add(double v) {
        if (std::isfinite(v)) [[likely]] {
            add_finite(v);
        } else if (std::isnan(v)) {
            ++nan;
        } else {
            ++inf;
        }
    }
    void add_finite(double v) {
        if (below(v, lowest)) lowest = v;
        if (below(highest, v)) highest = v;
        ++finite;
    }
    void add_key(std::int64_t key) {
        lowest_key = key < lowest_key ? key : lowest_key;
        highest_key = key > highest_key ? key : highest_key;
    }
    // The lowest and highest over both kinds of value; `keys` of them by key.
    void merge_keys(std::uint64_t keys) {
        if (keys == 0) return;
        double low = micro_key_value(lowest_key), high = micro_key_value(highest_key);
        if (below(low, lowest)) lowest = low;
        if (below(highest, high)) highest = high;
        finite += keys;
        lowest_key = INT64_MAX;
        highest_key = INT64_MIN;
    }
};

// Everything cuestats says about the entries read, gathered one entry at a
// time in constant memory.
struct script_figures {
    std::uint64_t entries = 0;
    std::uint64_t canonical = 0;  // entries read as a line of their own in the written form
    int_range time, d, x, y, flag;
    real_range angle, zx, zy;
    kind_table kinds;

    void add(const script_entry& e) {
        add_integers(e);
        angle.add(e.angle);
        zx.add(e.zx);
        zy.add(e.zy);
    }
    // The kind and time of a canonical line; its other fields go into
    // canonical_fields, whose ranges finish() merges.
    void add_canonical(std::int32_t kind, std::int32_t time) {
        kinds.add(kind, time);
        this->time.add(time);
        ++entries;
        ++canonical;
        ++keyed_;
    }
    canonical_ranges canonical_fields;

    void finish() {
        if (keyed_ == 0) return;
        const canonical_ranges& r = canonical_fields;
        using f = canonical_ranges::field;
        int_range* integers[] = {&d, &x, &y, &flag};
        const f integer_fields[] = {f::d, f::x, f::y, f::flag};
        for (int i = 0; i < 4; ++i) {
            integers[i]->add(static_cast<std::int32_t>(r.lowest[integer_fields[i]] / 2));
            integers[i]->add(static_cast<std::int32_t>(r.highest[integer_fields[i]] / 2));
        }
        real_range* reals[] = {&angle, &zx, &zy};
        const f real_fields[] = {f::angle, f::zx, f::zy};
        for (int i = 0; i < 3; ++i) {
            reals[i]->add_key(r.lowest[real_fields[i]]);
            reals[i]->add_key(r.highest[real_fields[i]]);
            reals[i]->merge_keys(keyed_);
        }
        canonical_fields.clear();
        keyed_ = 0;
    }

    // The time from the lowest to the highest, and the period reprise moves
    // each copy by: that span plus 25, in 32-bit wrap-around as reprise adds it.
    std::uint32_t span() const { return static_cast<std::uint32_t>(time.highest) - static_cast<std::uint32_t>(time.lowest); }
    std::uint32_t period() const { return span() + 25u; }

private:
    std::uint64_t keyed_ = 0;  // canonical lines in canonical_fields

    void add_integers(const script_entry& e) {
        kinds.add(e.kind, e.time);
        time.add(e.time);
        d.add(e.d);
        x.add(e.x);
        y.add(e.y);
        flag.add(e.flag);
        ++entries;
    }
};

}  // namespace cuekit::cuestats
