#pragma once

// The nine fields of an entry by their place in the line, for tests that
// walk them in order.

#include <cstdint>

#include "cuekit/script_entry.h"

namespace entry_fields {

inline bool integer_field(int i) { return i < 5 || i == 8; }

inline int32_t& int_field(cuekit::script_entry& e, int i) {
    int32_t* fields[] = {&e.kind, &e.time, &e.d, &e.x, &e.y, nullptr, nullptr, nullptr, &e.flag};
    return *fields[i];
}

inline double& real_field(cuekit::script_entry& e, int i) {
    double* fields[] = {nullptr, nullptr, nullptr, nullptr, nullptr, &e.angle, &e.zx, &e.zy, nullptr};
    return *fields[i];
}

}  // namespace entry_fields
