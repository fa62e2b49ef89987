#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unistd.h>

#include "cuekit/arguments.h"
#include "cuekit/diagnostics.h"
#include "cuekit/entry_reader.h"
#include "cuekit/entry_writer.h"
#include "cuekit/input_stream.h"
#include "cuekit/output_stream.h"
#include "cuekit/pipe_buffer.h"
#include "cuekit/script_entry.h"

namespace cuekit {

// What a filter does with one entry, decided from the kind and time it was read with.
enum class verdict { pass, drop, retime };

// A filter rule is a type with
//     verdict judge(int32_t kind, int32_t time, int32_t& new_time) const;
// that sets new_time when it answers verdict::retime. No other field is ever
// changed, which is what lets a line the writer wrote travel through as text.

namespace filter_detail {

// A canonical line with a new time: the bytes around the time field are the
// writer's own text for the unchanged fields, so only the time is formatted.
inline void write_retimed(output_stream& out, const canonical_line& line, int32_t time) {
    std::size_t head = static_cast<std::size_t>(line.time_begin - line.begin);
    std::size_t tail = static_cast<std::size_t>(line.end - line.time_end);
    char* p = out.reserve(head + max_int_text + tail);
    std::memcpy(p, line.begin, head);
    p = format_int(p + head, time);
    std::memcpy(p, line.time_end, tail);
    out.commit(p + tail);
}

inline int finish(const entry_reader& reader, output_stream& out) {
    // Output first, so that the lines written before a bad entry reach their
    // reader ahead of the message about it.
    if (!flush_or_report(out)) return exit_failure;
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
    constexpr std::size_t buffer_size = std::size_t{1} << 20;
    widen_pipe(STDIN_FILENO);
    widen_pipe(STDOUT_FILENO);
    input_stream in(STDIN_FILENO, buffer_size);
    output_stream out(STDOUT_FILENO, buffer_size);
    entry_reader reader(in);
    script_entry entry;
    canonical_line line;
    read_outcome read;
    while ((read = read_entry_line(reader, entry, line)) != read_outcome::failed) {
        int32_t new_time = entry.time;
        verdict v = rule.judge(entry.kind, entry.time, new_time);
        if (v == verdict::drop) continue;
        if (read == read_outcome::canonical) {
            if (v == verdict::pass) {
                out.write(line.begin, static_cast<std::size_t>(line.end - line.begin));
            } else {
                filter_detail::write_retimed(out, line, new_time);
            }
        } else {
            if (v == verdict::retime) entry.time = new_time;
            write_entry(out, entry);
        }
        // A failed stream drops everything after its first error; stop reading
        // at once rather than filter the rest of the input into nothing.
        if (out.failed()) break;
    }
    return filter_detail::finish(reader, out);
}

}  // namespace cuekit
