// The entry reader: the ways an entry is read, fastest first (docs/design.md,
// "From read() to write(): one entry"), the cursors over the window and over
// the stream that the full rules run on, and the failure report.

#include "cuekit/entry_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "io/diagnostics.h"
#include "kernels/dispatch.h"
#include "read/canonical_line.h"
#include "read/numbers/entry_numbers.h"
#include "read/numbers/number_scanner.h"
#include "read/numbers/quick_number.h"
#include "read/quoted_text.h"
#include "read/reader_state.h"
#include "read/token_split.h"

namespace cuekit {

using detail::is_space;
using detail::scan_result;

namespace {

// Below this many bytes in the buffer a read first refills it, so that an
// ordinary entry never meets the end of the window.
constexpr std::size_t preferred_window = 16384;

// How many lines in a row that are not canonical make the reader stop looking
// for canonical ones, and for how many entries.
constexpr unsigned misses_before_skipping = 4;
constexpr unsigned skipped_after_misses = 255;

// More than the longest canonical line: six integers of up to 11 bytes, three
// reals of up to 17, eight spaces and the line feed make 126. A line whose
// match failed with this many bytes after its start in the window was not cut
// by the window's end.
constexpr std::ptrdiff_t canonical_reach = 128;

// Why the fields of an entry stopped converting.
enum class stop { none, ended, not_a_number, out_of_range };

// A cursor over the reader's window, for entries that lie wholly inside it.
// The '\0' after the data belongs to no token, so scans stop there on their
// own; the caller then sees that the scan reached the end of the window.
struct buffer_cursor {
    const char* p;
    int peek() const { return static_cast<unsigned char>(*p); }
    void take() { ++p; }
    void begin_field(int) {}
};

}  // namespace

// A cursor over the stream that refills the buffer whenever it runs dry, for
// entries that do not fit in the window. It consumes as it goes, so it keeps
// what a failure report needs: the line each field starts on, and the first
// bytes of the current field.
class stream_cursor {
public:
    explicit stream_cursor(entry_reader& reader)
        : reader_(reader), in_(reader.in_), p_(in_.data()), end_(p_ + in_.available()) {}

    int peek() {
        if (p_ == end_ && !refill()) {
            hit_end_ = true;
            return -1;
        }
        return static_cast<unsigned char>(*p_);
    }
    void take() {
        if (reader_.found_length_ <= entry_reader::found_limit) reader_.found_[reader_.found_length_++] = *p_;
        ++p_;
    }
    void begin_field(int index) {
        field_lines_[index] = reader_.line_at(p_);
        reader_.found_length_ = 0;
    }

    std::uint64_t field_line(int index) const { return field_lines_[index]; }
    bool hit_end() const { return hit_end_; }
    void consume() { in_.consume_to(p_); }

private:
    bool refill() {
        in_.consume_to(p_);
        in_.fill_more();
        p_ = in_.data();
        end_ = p_ + in_.available();
        return p_ != end_;
    }

    entry_reader& reader_;
    input_stream& in_;
    const char* p_;
    const char* end_;
    bool hit_end_ = false;
    std::uint64_t field_lines_[9] = {};
};

namespace {

// In the window the common shapes of numbers go a word at a time; anything
// else, and every number of a streamed entry, takes the full rules.
scan_result scan_number(buffer_cursor& c, int32_t& out, detail::real_digits&) {
    if (detail::quick_int(c.p, out)) return scan_result::converted;
    return detail::scan_int(c, out);
}
scan_result scan_number(buffer_cursor& c, double& out, detail::real_digits& digits) {
    if (detail::quick_real(c.p, out)) return scan_result::converted;
    return detail::scan_real(c, out, digits);
}
scan_result scan_number(stream_cursor& c, int32_t& out, detail::real_digits&) { return detail::scan_int(c, out); }
scan_result scan_number(stream_cursor& c, double& out, detail::real_digits& digits) {
    return detail::scan_real(c, out, digits);
}

template <class Cursor>
bool start_field(Cursor& c, int index) {
    int ch;
    while (is_space(ch = c.peek())) c.take();
    if (ch < 0) return false;
    c.begin_field(index);
    return true;
}

// In the window a run of blanks of any length is skipped without a branch per
// byte: the '\0' after the data is not white space, so the skip stops there.
inline bool start_field(buffer_cursor& c, int) {
    c.p = detail::skip_space(c.p);
    return true;
}

// One field: the white space before it, then its number (int32_t for "%d",
// double for "%lf"); counted in done when it converts, else why says why not.
template <class Cursor, class Number>
[[gnu::always_inline]] inline bool number_field(Cursor& c, Number& field, detail::real_digits& digits, int& done,
                                                stop& why) {
    if (!start_field(c, done)) {
        why = stop::ended;
        return false;
    }
    scan_result r = scan_number(c, field, digits);
    if (r == scan_result::converted) {
        ++done;
        return true;
    }
    why = r == scan_result::not_a_number ? stop::not_a_number : stop::out_of_range;
    return false;
}

// The nine conversions of the entry line's format, in order; each skips the
// white space before it, as the blanks of the format do. Returns how many
// converted; a field that does not convert is left as it was.
template <class Cursor>
int scan_fields(Cursor& c, script_entry& e, detail::real_digits& digits, stop& why) {
    int done = 0;
    why = stop::none;
    number_field(c, e.kind, digits, done, why) && number_field(c, e.time, digits, done, why) &&
        number_field(c, e.d, digits, done, why) && number_field(c, e.x, digits, done, why) &&
        number_field(c, e.y, digits, done, why) && number_field(c, e.angle, digits, done, why) &&
        number_field(c, e.zx, digits, done, why) && number_field(c, e.zy, digits, done, why) &&
        number_field(c, e.flag, digits, done, why);
    return done;
}

}  // namespace

entry_reader::entry_reader(input_stream& in, canonical_search search)
    : in_(in),
      window_(std::min(preferred_window, std::max<std::size_t>(1, in.capacity() / 2))),
      exact_(search == canonical_search::exact) {
    state::check_room();
    new (state_) state{{}, detail::active_kernels(), {}};
    counted_offset_ = in_.offset_of(in_.data());
    kept_from_ = counted_offset_;  // the reader's input starts a line
    in_.on_discard(&entry_reader::discard_hook, this);
}

void entry_reader::discard_hook(void* self, const char* begin, const char* end) {
    static_cast<entry_reader*>(self)->count_discarded(begin, end);
}

void entry_reader::count_discarded(const char* begin, const char* end) {
    std::uint64_t end_offset = in_.offset_of(end);
    if (end != begin) {
        last_discarded_ = end[-1];
        kept_from_ = end_offset;
    }
    if (end_offset <= counted_offset_) return;
    newlines_ += state::of(*this).kernels.count_newlines(end - (end_offset - counted_offset_), end);
    counted_offset_ = end_offset;
}

std::uint64_t entry_reader::line_at(const char* p) {
    std::uint64_t offset = in_.offset_of(p);
    if (offset > counted_offset_) {
        newlines_ += state::of(*this).kernels.count_newlines(p - (offset - counted_offset_), p);
        counted_offset_ = offset;
    }
    return newlines_ + 1;
}

// The entry just converted ends where the next starts, which lies within the
// window: blanks that run to its end are the rest of the stream's to skip.
[[gnu::always_inline]] inline read_outcome entry_reader::converted_to(const char* next) {
    in_.consume_to(next);
    if (in_.available() == 0 && !in_.at_end()) finish_blanks();
    ++entries_;
    return read_outcome::converted;
}

// The entry at p, not looked at as a canonical line: split at its blanks and
// converted token by token, stored straight into the caller's entry only when
// all nine convert, by one call of the kernels; else by the rules.
[[gnu::always_inline]] inline read_outcome entry_reader::read_converted(const char* p, const char* end,
                                                                        script_entry& entry) {
    if (end - p >= 64) [[likely]] {
        state& s = state::of(*this);
        const char* next = s.kernels.split_and_convert(p, s.spans, entry);
        if (next != nullptr) [[likely]]
            return converted_to(next);
        return read_refused(p, entry);
    }
    return read_by_rules(p, end, entry);
}

// An entry the split did not find in the reach, or whose numbers the
// conversion refused: what the vector conversion refuses the word scans may
// still take, else the rules decide.
[[gnu::noinline]] read_outcome entry_reader::read_refused(const char* p, script_entry& entry) {
    const char* end = in_.data() + in_.available();
    state& s = state::of(*this);
    if (s.spans.count >= 18 && s.kernels.vector_numbers && detail::convert_entry_numbers_by_words(p, s.spans, entry)) {
        return converted_to(detail::next_entry(p, s.spans.next(), s.spans));
    }
    return read_by_rules(p, end, entry);
}

read_outcome entry_reader::read(script_entry& entry, canonical_line* line) {
    if (failure_ != failure::none) return read_outcome::failed;
    if (in_.available() < window_ && !in_.at_end()) in_.fill(window_);
    const char* end = in_.data() + in_.available();
    const char* p = detail::skip_space(in_.data());

    if (line != nullptr && canonical_skips_ != 0) {
        --canonical_skips_;
    } else if (line != nullptr) {
        if (exact_) [[unlikely]] {
            if (end - p < canonical_reach && !in_.at_end()) {
                p = read_on_to_line_end(p);
                end = in_.data() + in_.available();
            }
            if (!begins_line(p)) return read_converted(p, end, entry);
        }
        detail::canonical_fields where;
        if (state::of(*this).kernels.match_line(p, where)) {
            canonical_misses_ = 0;
            // The line holds one line feed: counting it here, while the count
            // has reached the line's start, leaves nothing for the discard hook.
            std::uint64_t begin_offset = in_.offset_of(p);
            if (counted_offset_ == begin_offset) {
                ++newlines_;
                counted_offset_ = begin_offset + static_cast<std::uint64_t>(where.end - p);
            }
            // White space after the line that runs to the end of the window is
            // left for the next read to skip: refilling now would move the line.
            const char* next = detail::skip_space(where.end);
            in_.consume_to(next);
            ++entries_;
            entry.kind = where.kind;
            entry.time = where.time;
            *line = {p, where.time_begin, where.time_end, where.end};
            return read_outcome::canonical;
        }
        if (++canonical_misses_ >= misses_before_skipping && !exact_) canonical_skips_ = skipped_after_misses;
    }

    return read_converted(p, end, entry);
}

// Whether the entry starting at p (in the window) begins a line: the byte
// before it is a line feed, or there is none.
bool entry_reader::begins_line(const char* p) const {
    if (in_.offset_of(p) > kept_from_) return p[-1] == '\n';
    return last_discarded_ == '\n';
}

// For an exact search: the line from p, which lies near the end of the window,
// read on until its line feed, or enough of it to judge it, is in the window,
// or the input ends. Returns where the entry now starts (after any blanks that
// came).
[[gnu::noinline]] const char* entry_reader::read_on_to_line_end(const char* p) {
    for (;;) {
        const char* end = in_.data() + in_.available();
        if (end - p >= canonical_reach || std::memchr(p, '\n', static_cast<std::size_t>(end - p)) != nullptr) return p;
        in_.consume_to(p);
        if (!in_.fill_more()) return detail::skip_space(in_.data());
        p = detail::skip_space(in_.data());
    }
}

read_outcome entry_reader::read_by_rules(const char* p, const char* end, script_entry& entry) {
    // Converted into a copy: a scan cut short by the end of the window may have
    // taken part of a number, and the caller's fields must not show it.
    script_entry scanned;
    buffer_cursor c{p};
    stop why;
    if (scan_fields(c, scanned, state::of(*this).digits, why) == 9) {
        const char* number_end = c.p;
        const char* next = detail::skip_space(c.p);
        if (next != end || in_.at_end() || number_end != end) {
            in_.consume_to(next);
            if (next == end && !in_.at_end()) finish_blanks();
            entry = scanned;
            ++entries_;
            return read_outcome::converted;
        }
    }
    return read_streaming(entry);
}

// The part of read_run after the refill test.
[[gnu::always_inline]] inline read_outcome entry_reader::read_run_in_window(script_entry& entry, canonical_run& run) {
    const char* end = in_.data() + in_.available();
    const char* p = in_.data();
    // Numbers and signs lie above ' ': one test passes them.
    if (static_cast<unsigned char>(*p) <= ' ' && is_space(static_cast<unsigned char>(*p))) [[unlikely]]
        return skip_blanks_and_read_run(entry, run);
    if (canonical_skips_ != 0) {
        // Text that has not been canonical lately: no line is looked for, as
        // in read.
        --canonical_skips_;
        return read_converted(p, end, entry);
    }
    // An exact search goes on looking, but by the line matcher, which judges a
    // messy line several times faster than the run matcher, until a line is
    // canonical again.
    if (exact_ && canonical_misses_ >= misses_before_skipping) [[unlikely]]
        return read_line_as_run(entry, run);
    return read_canonical_run(p, end, entry, run);
}

// Every call of a filter's read comes here; for text that is not the writer's
// own it goes straight on to read_converted, inlined, with one call out for
// the split and conversion: the rarer refill, leading blanks, canonical runs
// and refused entries are other functions, tail calls.
read_outcome entry_reader::read_run(script_entry& entry, canonical_run& run) {
    if (failure_ != failure::none) return read_outcome::failed;
    if (in_.available() < window_ && !in_.at_end()) return refill_and_read_run(entry, run);
    return read_run_in_window(entry, run);
}

// After a refill the window holds what read_run needs, or all that is left of
// the input: no second refill is tried.
[[gnu::noinline]] read_outcome entry_reader::refill_and_read_run(script_entry& entry, canonical_run& run) {
    in_.fill(window_);
    return read_run_in_window(entry, run);
}

// A read usually starts at its first number, since the one before took the
// blanks after it, except those that ran to the end of the window. Skipping
// them before a refill or after it comes to the same; read_run then finds a
// number or the end of the input.
[[gnu::noinline]] read_outcome entry_reader::skip_blanks_and_read_run(script_entry& entry, canonical_run& run) {
    for (;;) {
        in_.consume_to(detail::skip_space(in_.data()));
        if (in_.available() != 0 || in_.at_end()) break;
        in_.fill(window_);
    }
    return read_run(entry, run);
}

[[gnu::noinline]] read_outcome entry_reader::read_canonical_run(const char* p, const char* end,
                                                                script_entry& entry, canonical_run& run) {
    // In an exact search an entry that does not begin a line is no canonical line.
    if (exact_ && !begins_line(p)) return read_converted(p, end, entry);
    std::size_t n = state::of(*this).kernels.match_run(p, end, run.lines, canonical_run::capacity);
    if (n != 0) {
        canonical_misses_ = 0;
        const char* last_end = p + run.lines[n - 1].end;
        // One line feed per line, as for a single canonical line.
        std::uint64_t begin_offset = in_.offset_of(p);
        if (counted_offset_ == begin_offset) {
            newlines_ += n;
            counted_offset_ = begin_offset + run.lines[n - 1].end;
        }
        in_.consume_to(detail::skip_space(last_end));
        entries_ += n;
        run.begin = p;
        run.count = n;
        return read_outcome::canonical;
    }
    // Not a line the run matcher takes: one entry the usual way, which also
    // judges canonical lines longer than a block.
    return read_line_as_run(entry, run);
}

// One entry by read, a canonical line handed over as a run of one.
[[gnu::noinline]] read_outcome entry_reader::read_line_as_run(script_entry& entry, canonical_run& run) {
    canonical_line line;
    read_outcome r = read(entry, &line);
    if (r == read_outcome::canonical) {
        run.begin = line.begin;
        run.count = 1;
        run.lines[0] = {entry.kind, entry.time, static_cast<std::uint32_t>(line.time_begin - line.begin),
                        static_cast<std::uint32_t>(line.time_end - line.begin),
                        static_cast<std::uint32_t>(line.end - line.begin)};
    }
    return r;
}

// After an entry whose blanks ran to the end of the window: the rest of them
// are in the stream. Only those that have come are taken: the entry is
// complete, the next read skips any still to come, and an input that stays
// open must not hold the entry back.
void entry_reader::finish_blanks() {
    do {
        in_.consume_to(detail::skip_space(in_.data()));
    } while (in_.available() == 0 && in_.fill_at_hand());
}

read_outcome entry_reader::read_streaming(script_entry& entry) {
    stream_cursor c(*this);
    stop why;
    int done = scan_fields(c, entry, state::of(*this).digits, why);
    if (done == 9) {
        c.consume();
        finish_blanks();
        ++entries_;
        return read_outcome::converted;
    }

    fields_converted_ = done;
    failed_field_ = done;
    if (in_.error() != 0 && c.hit_end()) {
        failure_ = failure::read_error;
        read_error_ = in_.error();
    } else if (why == stop::ended) {
        failure_ = done == 0 ? failure::clean_end : failure::ended;
        if (done > 0) failed_line_ = c.field_line(done - 1);
    } else {
        bool integer_field = done < 5 || done == 8;
        failed_line_ = c.field_line(done);
        if (why == stop::out_of_range) {
            failure_ = integer_field ? failure::integer_range : failure::real_range;
        } else {
            failure_ = integer_field ? failure::not_an_integer : failure::not_a_real;
            // What was found runs on to the end of its line.
            int ch;
            while (found_length_ <= found_limit && (ch = c.peek()) >= 0 && ch != '\n') c.take();
            if (found_length_ <= found_limit && found_length_ > 0 && found_[found_length_ - 1] == '\r') --found_length_;
        }
        found_cut_ = found_length_ > found_limit;
        if (found_cut_) found_length_ = found_limit;
    }
    c.consume();
    return read_outcome::failed;
}

void entry_reader::report_failure() const {
    auto line = static_cast<unsigned long long>(failed_line_);
    auto number = static_cast<unsigned long long>(entries_ + 1);
    const char* field = field_names[failed_field_ < 9 ? failed_field_ : 8];
    static_assert(static_cast<std::size_t>(found_limit) == detail::found_limit, "the reader keeps what its messages quote");
    char found[detail::quoted_room];
    detail::quote_text(found, found_, static_cast<std::size_t>(found_length_), found_cut_);
    switch (failure_) {
        case failure::none:
        case failure::clean_end:
            return;
        case failure::read_error:
            print_message("read error: %s", std::strerror(read_error_));
            return;
        case failure::ended:
            print_message("line %llu: entry %llu ends after %d of 9 fields", line, number, fields_converted_);
            return;
        case failure::not_an_integer:
            print_message("line %llu: entry %llu: field %s: expected an integer, found %s", line, number, field, found);
            return;
        case failure::not_a_real:
            print_message("line %llu: entry %llu: field %s: expected a real, found %s", line, number, field, found);
            return;
        case failure::integer_range:
            print_message("line %llu: entry %llu: field %s: integer out of range, found %s", line, number, field, found);
            return;
        case failure::real_range:
            print_message("line %llu: entry %llu: field %s: real out of range, found %s", line, number, field, found);
            return;
    }
}

int read_entry(entry_reader& reader, script_entry& entry) {
    return reader.read(entry, nullptr) == read_outcome::failed ? 1 : 0;
}

read_outcome read_entry_line(entry_reader& reader, script_entry& entry, canonical_line& line) {
    return reader.read(entry, &line);
}

read_outcome read_entry_run(entry_reader& reader, script_entry& entry, canonical_run& run) {
    return reader.read_run(entry, run);
}

}  // namespace cuekit
