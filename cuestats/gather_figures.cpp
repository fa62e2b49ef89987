/*
 * Drains a reader into the figures, canonical runs by kind and time plus field ranges, other
 * entries whole.
 */
#include "gather_figures.h"

#include "canonical_ranges.h"

namespace cuekit::cuestats {

void gather_figures(entry_reader& reader, script_figures& figures) {
    script_entry entry;
    canonical_run run;
    read_outcome read;
    const run_ranges ranges = chosen_run_ranges();
    while ((read = read_entry_run(reader, entry, run)) != read_outcome::failed) {
        if (read == read_outcome::canonical) {
            for (std::size_t k = 0; k < run.count; ++k) figures.add_canonical(run.lines[k].kind, run.lines[k].time);
            ranges(run, figures.canonical_fields);
        } else {
            figures.add(entry);
        }
    }
    // Merges the ranges and resets them, so a later call on the same figures counts no line twice.
    figures.finish();
}

}  // namespace cuekit::cuestats
