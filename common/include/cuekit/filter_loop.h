#pragma once

#include <cstdint>
#include <cstring>
#include <unistd.h>

#include "cuekit/arguments.h"
#include "cuekit/diagnostics.h"
#include "cuekit/entry_reader.h"
#include "cuekit/entry_writer.h"
#include "cuekit/input_stream.h"
#include "cuekit/output_stream.h"
#include "cuekit/script_entry.h"

namespace cuekit {

// What a filter does with one entry, decided from the kind and time it was read with.
enum class verdict { pass, drop, retime };

// A filter rule is a type with
//     verdict judge(int32_t kind, int32_t time, int32_t& new_time) const;
// that sets new_time when it answers verdict::retime. No other field is ever
// changed, which is what lets a line the writer wrote travel through untouched.

namespace filter_detail {

inline int finish(const entry_reader& reader, output_stream& out) {
    // Output first, so that the lines written before a bad entry reach their
    // reader ahead of the message about it.
    if (!out.flush()) {
        print_message("write error: %s", std::strerror(out.error()));
        return exit_failure;
    }
    if (!reader.clean_end()) {
        reader.report_failure();
        return exit_failure;
    }
    return exit_ok;
}

}  // namespace filter_detail

// Passes the script on standard input to standard output entry by entry, in
// one pass and constant memory, and returns the exit status.
template <class Rule>
int filter_script(const Rule& rule) {
    input_stream in(STDIN_FILENO);
    output_stream out(STDOUT_FILENO);
    entry_reader reader(in);
    script_entry entry;
    while (read_entry(reader, entry) == 0) {
        int32_t new_time = entry.time;
        verdict v = rule.judge(entry.kind, entry.time, new_time);
        if (v == verdict::drop) continue;
        if (v == verdict::retime) entry.time = new_time;
        // A failed stream drops everything after its first error; stop reading
        // at once rather than filter the rest of the input into nothing.
        if (write_entry(out, entry) < 0) break;
    }
    return filter_detail::finish(reader, out);
}

}  // namespace cuekit
