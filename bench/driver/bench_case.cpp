/*
 * Looks up a case's contestants and judges its comparisons; a missing target, value or ceiling
 * yields an empty or false answer, not a judgement.
 */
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

std::optional<double> baseline_target(const bench_case& c) {
    for (const comparison& cmp : c.comparisons)
        if (cmp.against == "baseline" && cmp.kind == ratio_kind::speedup) return cmp.target;
    return std::nullopt;
}

bool target_above_ceiling(const bench_case& c) {
    std::optional<double> target = baseline_target(c);
    // A target equal to the ceiling does not count as above it.
    return target && c.ceiling && *target > *c.ceiling;
}

std::string verdict(const comparison& cmp) {
    if (!cmp.target || !cmp.value) return {};
    // Equality meets the target in both directions: a speedup of 60.0 meets 60.0, and a time ratio
    // of 3.1 misses 3.0.
    bool met = cmp.kind == ratio_kind::speedup ? *cmp.value >= *cmp.target : *cmp.value <= *cmp.target;
    return met ? "met" : "NOT met";
}

}  // namespace cuekit::bench
