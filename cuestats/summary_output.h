#pragma once

#include "cuekit/output_stream.h"
#include "script_figures.h"

namespace cuekit::cuestats {

// The figures as aligned text, made to be read.
void write_summary_text(const script_figures& figures, output_stream& out);
// The same figures as one JSON object on one line (the field names are those
// of cuestats(1)), integers as integers, reals as numbers, null where there is
// no value.
void write_summary_json(const script_figures& figures, output_stream& out);

}  // namespace cuekit::cuestats
