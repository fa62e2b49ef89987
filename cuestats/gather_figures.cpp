#include "gather_figures.h"

#include "canonical_fields.h"

namespace cuekit::cuestats {

void gather_figures(entry_reader& reader, script_figures& figures) {
    script_entry entry;
    canonical_run run;
    read_outcome read;
    while ((read = read_entry_run(reader, entry, run)) != read_outcome::failed) {
        if (read == read_outcome::canonical) {
            for (std::size_t k = 0; k < run.count; ++k) {
                const canonical_run::line& line = run.lines[k];
                canonical_values values;
                canonical_line_fields(run.begin + line.time_end, values);
                figures.add_canonical(line.kind, line.time, values);
            }
        } else {
            figures.add(entry);
        }
    }
    figures.finish();
}

}  // namespace cuekit::cuestats
