#pragma once

// The entry reader: the entries of a script read from an input_stream as
// fscanf reads them, and the canonical lines and runs a filter passes on as text.

#include <cstddef>
#include <cstdint>

#include "cuekit/input_stream.h"
#include "cuekit/script_entry.h"

namespace cuekit {

// Where the text of a canonical entry line lies in the reader's buffer. A
// canonical line is exactly what write_entry prints for the entry it holds:
//   kind time d x y angle zx zy flag '\n'
// one space between fields, every integer -?(0|[1-9][0-9]*) in the 32-bit range
// and not "-0", every real -?(0|[1-9][0-9]{0,8}) '.' and six digits. Copying
// such a line gives byte for byte what converting and writing it would give.
// The pointers stay valid until the next call on the reader.
struct canonical_line {
    const char* begin;       // the line's first byte (the start of kind)
    const char* time_begin;  // the first byte of the time field (its sign, if any)
    const char* time_end;    // one past the time field: the space before d
    const char* end;         // one past the line's '\n'
};

// Canonical lines one after another in the reader's buffer, from `begin`: line
// k starts where line k - 1 ends (line 0 at begin), and its other bounds are
// offsets from begin, as in canonical_line. The bytes stay valid until the
// next call on the reader; at least input_stream::slack readable bytes follow
// the last line.
struct canonical_run {
    struct line {
        std::int32_t kind;
        std::int32_t time;
        std::uint32_t time_begin;
        std::uint32_t time_end;
        std::uint32_t end;
    };
    static constexpr std::size_t capacity = 256;
    const char* begin;
    std::size_t count;
    line lines[capacity];
};

// Which entries read_entry_line and read_entry_run hand over as canonical.
enum class canonical_search {
    // The filters': every line handed over is canonical, but some are missed.
    // After a few lines in a row that are not canonical the reader stops
    // looking for a while (messy text seldom turns canonical), a line cut by
    // the end of the window is converted, and a canonical line after blanks on
    // its line, or after another entry, is handed over all the same.
    quick,
    // For counting them (cuestats): exactly the entries that begin a line (at
    // the start of the input, or right after a line feed) and are a canonical
    // line. Every line is looked at, and a line cut by the end of the window is
    // read on to its line feed (waiting for the input) before it is judged.
    exact,
};

enum class read_outcome {
    canonical,  // the entry was a canonical line: see read_entry_line
    converted,  // all nine fields were converted into the entry
    failed,     // no entry: as read_entry returning 1
};

// Reads entries from an input_stream: each entry is the next nine numbers of
// the stream, read exactly as fscanf reads "%d %d %d %d %d %lf %lf %lf %d\n"
// (the same fields convert, to the same bits, and the next entry starts where
// fscanf would leave the stream), except that a number beyond its field's range
// does not convert: an integer outside [-2147483648, 2147483647] whatever its
// leading zeros, or a real whose value overflows to infinity (an "inf" literal
// is fine). A real that underflows reads as strtod gives it.
//
// The reader works in the stream's buffer, in place; any capacity works (one
// byte will do), but entries longer than a few KiB, or than half the capacity,
// take a slower byte-by-byte path. Numbers and blank runs of any length read in
// bounded memory. Lines are counted for the diagnostics only as bytes leave
// the buffer and, after a failure, up to it: reading itself never looks for
// them. Lines written exactly as the writer prints them, and entries whose
// numbers are short and separated by blanks, are read without a branch per
// byte (with AVX-512 or AVX2 where the processor has them, else SSE2:
// kernels/dispatch.h).
//
// After a read has failed, every later read fails too, and the stream is left
// somewhere after the start of the entry that failed.
class entry_reader {
public:
    // Takes over the stream's discard hook (to count lines, and in an exact
    // search to know the byte before the window).
    explicit entry_reader(input_stream& in, canonical_search search = canonical_search::quick);
    entry_reader(const entry_reader&) = delete;
    entry_reader& operator=(const entry_reader&) = delete;

    // 0 when all nine fields were read, 1 otherwise (end of input included).
    // A failed read leaves the fields before the failing one converted and the
    // others as they were.
    friend int read_entry(entry_reader& reader, script_entry& entry);

    // The filters' and the repeater's read: the same entry as read_entry, but
    // when its text is a canonical line the reals are not converted:
    //   canonical: `line` locates the text; entry.kind and entry.time are set,
    //              the other fields are left as they were (the text says them).
    //   converted: the text is not canonical (or crossed a buffer refill); all
    //              nine fields are set and `line` is untouched. Write it with
    //              write_entry, which normalises the text.
    //   failed:    as read_entry returning 1.
    // After a canonical line, blanks that run to the end of the buffer are left
    // in the stream for the next read to skip (refilling would move the line).
    // A filter that keeps every field but time passes on
    //   [begin, time_begin) + the new time + [time_end, end)
    // or the whole [begin, end) when nothing changed, e.g.
    //   while ((r = read_entry_line(reader, e, line)) != read_outcome::failed) {
    //       if (r == read_outcome::canonical) copy the text, else write_entry(out, e);
    //   }
    //   if (!reader.clean_end()) { reader.report_failure(); status = 1; }
    friend read_outcome read_entry_line(entry_reader& reader, script_entry& entry, canonical_line& line);

    // The filters' read, many lines at a time: the same entries as
    // read_entry_line, but a canonical outcome hands over in `run` every
    // canonical line that follows in the buffer (up to its capacity, at least
    // one), each counted as an entry read. `entry` holds the entry only when
    // converted (after a run it holds nothing of use).
    // After the run the stream stands as after read_entry_line of its last line.
    friend read_outcome read_entry_run(entry_reader& reader, script_entry& entry, canonical_run& run);

    // After a read failed: true when the input ended cleanly, with nothing but
    // white space after the last complete entry and no read error.
    bool clean_end() const { return failure_ == failure::clean_end; }

    // After a read failed without a clean end: writes the one line (through
    // print_message) that locates the failure, e.g.
    //   pullback: line 3: entry 3: field d: expected an integer, found ".5 0 0 1"
    //   kindsieve: line 9: entry 5 ends after 6 of 9 fields
    //   pullback: line 2: entry 2: field time: integer out of range, found "99999999999"
    //   pullback: read error: Is a directory
    // The line is where the failing field's text starts (for an entry cut short,
    // where its last field starts), counted from 1, like the entry. What was
    // found runs from the field's start to the end of its line (for a number out
    // of range, just the number), at most 40 bytes, with other than printable
    // ASCII escaped. Writes nothing after a clean end or before any failure.
    void report_failure() const;

    // After a failed read: how many fields of the failing entry converted.
    int fields_converted() const { return fields_converted_; }
    // Entries read in full so far.
    std::uint64_t entries_read() const { return entries_; }

    // The reader's working state (read/reader_state.h, not installed): the
    // kernels it reads with, the split of the entry being read, the scratch
    // for the digits of long reals. It lives in the reader, in state_.
    struct state;

private:
    enum class failure { none, clean_end, ended, not_an_integer, not_a_real, integer_range, real_range, read_error };
    friend class stream_cursor;

    read_outcome read(script_entry& entry, canonical_line* line);
    read_outcome read_converted(const char* p, const char* end, script_entry& entry);
    read_outcome read_refused(const char* p, script_entry& entry);
    read_outcome converted_to(const char* next);
    read_outcome read_by_rules(const char* p, const char* end, script_entry& entry);
    read_outcome read_run(script_entry& entry, canonical_run& run);
    read_outcome read_run_in_window(script_entry& entry, canonical_run& run);
    read_outcome refill_and_read_run(script_entry& entry, canonical_run& run);
    read_outcome skip_blanks_and_read_run(script_entry& entry, canonical_run& run);
    read_outcome read_canonical_run(const char* p, const char* end, script_entry& entry, canonical_run& run);
    read_outcome read_line_as_run(script_entry& entry, canonical_run& run);
    read_outcome read_streaming(script_entry& entry);
    bool begins_line(const char* p) const;
    const char* read_on_to_line_end(const char* p);
    void finish_blanks();
    std::uint64_t line_at(const char* p);
    void count_discarded(const char* begin, const char* end);
    static void discard_hook(void* self, const char* begin, const char* end);

    input_stream& in_;
    std::size_t window_;
    // Text that is not the writer's own rarely turns into it line by line: after
    // a few lines in a row that were not canonical, the next ones are converted
    // without looking, which gives the same output.
    unsigned canonical_misses_ = 0;
    unsigned canonical_skips_ = 0;
    bool exact_;
    // For begins_line: the last byte that left the buffer, and the stream
    // offset just past it (the bytes from there on are still in the buffer).
    char last_discarded_ = '\n';
    std::uint64_t kept_from_ = 0;
    std::uint64_t entries_ = 0;
    // Lines are counted up to this stream offset, lazily.
    std::uint64_t counted_offset_ = 0;
    std::uint64_t newlines_ = 0;

    failure failure_ = failure::none;
    int fields_converted_ = 0;
    int failed_field_ = 0;
    std::uint64_t failed_line_ = 0;
    int read_error_ = 0;
    static constexpr int found_limit = 40;
    char found_[found_limit + 1];
    int found_length_ = 0;
    bool found_cut_ = false;

    // Room for a state, made in it by the constructor: in the reader itself,
    // so that reaching it costs no more than reaching any other member, and
    // on a cache line of its own.
    static constexpr std::size_t state_bytes = 1024;
    alignas(64) unsigned char state_[state_bytes];
};

int read_entry(entry_reader& reader, script_entry& entry);
read_outcome read_entry_line(entry_reader& reader, script_entry& entry, canonical_line& line);
read_outcome read_entry_run(entry_reader& reader, script_entry& entry, canonical_run& run);

}  // namespace cuekit
