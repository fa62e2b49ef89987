#include "bench_case.h"

namespace cuekit::bench {

contestant* find_contestant(bench_case& c, const std::string& name) {
    for (contestant& k : c.contestants)
        if (k.name == name) return &k;
    return nullptr;
}

const contestant* find_contestant(const bench_case& c, const std::string& name) {
    for (const contestant& k : c.contestants)
        if (k.name == name) return &k;
    return nullptr;
}

std::string verdict(const comparison& cmp) {
    if (!cmp.target || !cmp.value) return {};
    bool met = cmp.kind == ratio_kind::speedup ? *cmp.value >= *cmp.target : *cmp.value <= *cmp.target;
    return met ? "met" : "NOT met";
}

}  // namespace cuekit::bench
