#pragma once

#include <cstdint>

#include "cuekit/input_stream.h"
#include "cuekit/script_entry.h"

namespace cuekit {

// Reads entries from an input_stream: each entry is the next nine numbers of
// the stream, read exactly as fscanf reads "%d %d %d %d %d %lf %lf %lf %d\n",
// except that a number beyond its field's range does not convert.
class entry_reader {
public:
    explicit entry_reader(input_stream& in);

    // 0 when all nine fields were read, 1 otherwise (end of input included).
    friend int read_entry(entry_reader& reader, script_entry& entry);

    // After a read returned 1: true when the input ended cleanly, with nothing
    // but white space after the last complete entry.
    bool clean_end() const;

    // After a read returned 1 without a clean end: writes the one line that
    // locates the failure to standard error, e.g.
    // "pullback: line 3: entry 3: field d: expected an integer, found ".5 0 0 1"".
    void report_failure() const;

private:
    input_stream& in_;
};

int read_entry(entry_reader& reader, script_entry& entry);

}  // namespace cuekit
