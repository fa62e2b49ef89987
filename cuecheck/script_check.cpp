#include "script_check.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "check_cursor.h"
#include "cuekit/entry_writer.h"
#include "cuekit/script_entry.h"
#include "kernels/dispatch.h"
#include "line_feed_bits.h"
#include "read/canonical_run.h"
#include "read/numbers/entry_numbers.h"
#include "read/numbers/number_scanner.h"
#include "read/quoted_text.h"
#include "read/token_split.h"
#include "written_form.h"

namespace cuekit::cuecheck {

namespace {

using detail::found_limit;
using detail::quote_text;
using detail::quoted_room;
using detail::scan_result;

// The fast path looks for canonical lines in a window of at least this many
// bytes; like the reader, it stops looking for a while after a few misses in
// a row, since text that is not the writer's own rarely turns into it.
constexpr std::size_t window = std::size_t{64} << 10;
constexpr unsigned misses_before_skipping = 4;
constexpr unsigned skipped_after_misses = 255;

// What the token split needs after an entry's start: it reads 128 bytes, of
// which the stream's '\0' and slack cover the last 64.
constexpr std::ptrdiff_t split_room = 64;

bool is_integer_field(int field) { return field < 5 || field == 8; }

// A token already scanned: where it lies and what it was read as.
struct token_place {
    bool valid = false;
    text_position at;
    std::uint64_t end_offset = 0;
    int field = 0;
    std::uint64_t entry = 0;
};

// A warning about one entry, held until the entry has read in full: the
// entry's problems are then its error alone.
struct pending_warning {
    warning_kind kind;
    text_position at;
    char message[1024];
};

class script_checker {
public:
    script_checker(input_stream& in, problem_report& report, check_ways ways, const detail::kernel_set& kernels)
        : c_(in), report_(report), kernels_(kernels), split_entries_(ways == check_ways::all) {}

    std::uint64_t run() {
        for (;;) {
            if (!c_.skip_blanks()) {
                if (c_.read_failed()) report_.read_error(c_.read_error());
                break;
            }
            if (read_canonical_lines()) continue;
            if (read_split_entries()) continue;
            if (!read_entry()) {
                if (read_error_) break;
                c_.skip_line();
                previous_.valid = false;
                split_.valid = false;
                last_entry_line_ = 0;
            }
        }
        return entries_;
    }

private:
    // Lines exactly as the writer prints them, many at once: one entry a
    // line, each in the written form, so that none can draw a warning but the
    // first, when an entry before it ends on its line.
    bool read_canonical_lines() {
        if (canonical_skips_ != 0) {
            --canonical_skips_;
            return false;
        }
        c_.ensure(window);
        const char* p = c_.data();
        std::size_t n = kernels_.match_run(p, c_.window_end(), run_.lines, canonical_run::capacity);
        if (n == 0) {
            if (++canonical_misses_ >= misses_before_skipping) canonical_skips_ = skipped_after_misses;
            return false;
        }
        canonical_misses_ = 0;
        if (last_entry_line_ == c_.line()) {
            pending_count_ = 0;
            text_position at = c_.position();
            shared_line(at, entry_number_ + 1);
            emit(pending_, pending_count_);
        }
        entry_number_ += n;
        entries_ += n;
        c_.advance_lines(p + run_.lines[n - 1].end, n);
        last_entry_line_ = c_.line() - 1;
        previous_.valid = false;
        split_.valid = false;
        return true;
    }

    // Entries as the reader's own kernels split and convert them, many at a
    // time. Such an entry reads in full, token by token, exactly as the rules
    // read it, so only its layout and the form of its numbers are left to
    // judge. It is taken only where none of its warnings is one to show (those
    // are worded and placed by read_entry) and where it does not start right
    // at the end of the number before, which read_entry would record as a
    // number read as two. The first entry not taken is left to read_entry;
    // after the first, each entry taken stands for one whose canonical line
    // would not have been looked for, so the canonical lines are looked for
    // when the skips run out, as before every entry of read_entry.
    bool read_split_entries() {
        if (!split_entries_) return false;
        if (c_.offset() == refused_at_ || (previous_.valid && previous_.end_offset == c_.offset())) return false;
        c_.ensure(window);
        const char* p = c_.data();
        const char* const end = c_.window_end();
        const unsigned quiet = quiet_kinds();
        const char* const first = p;
        const char* last_end = p;  // where the last entry taken ends
        bool shared = last_entry_line_ == c_.line();
        std::uint64_t taken = 0;
        std::uint64_t counts[warning_kinds] = {};
        script_entry e;
        while (end - p >= split_room && (taken == 0 || canonical_skips_ != 0)) {
            const char* following = split_and_convert(p, e);
            if (following == nullptr) {
                refused_at_ = c_.offset() + static_cast<std::uint64_t>(p - c_.data());
                break;
            }
            const line_feed_bits feeds(p);
            const unsigned entry_end = spans_.end(8);
            // Where the next entry starts comes back in a register: the next
            // split waits for it.
            const auto next = static_cast<std::size_t>(following - p);
            const bool several = feeds.any_in(0, entry_end);
            const unsigned integers = 6 - (is_written_int_token(p + spans_.begin(0), token_length(0)) +
                                           is_written_int_token(p + spans_.begin(1), token_length(1)) +
                                           is_written_int_token(p + spans_.begin(2), token_length(2)) +
                                           is_written_int_token(p + spans_.begin(3), token_length(3)) +
                                           is_written_int_token(p + spans_.begin(4), token_length(4)) +
                                           is_written_int_token(p + spans_.begin(8), token_length(8)));
            const unsigned reals = 3 - (is_written_real_token(p + spans_.begin(5), token_length(5), e.angle) +
                                        is_written_real_token(p + spans_.begin(6), token_length(6), e.zx) +
                                        is_written_real_token(p + spans_.begin(7), token_length(7), e.zy));
            const unsigned kinds = kind_bit(warning_kind::several_lines, several) |
                                   kind_bit(warning_kind::shared_line, shared) |
                                   kind_bit(warning_kind::integer_form, integers != 0) |
                                   kind_bit(warning_kind::real_form, reals != 0);
            if ((kinds & ~quiet) != 0) {
                refused_at_ = c_.offset() + static_cast<std::uint64_t>(p - c_.data());
                break;
            }
            counts[static_cast<int>(warning_kind::several_lines)] += several;
            counts[static_cast<int>(warning_kind::shared_line)] += shared;
            counts[static_cast<int>(warning_kind::integer_form)] += integers;
            counts[static_cast<int>(warning_kind::real_form)] += reals;
            if (taken++ != 0) --canonical_skips_;
            last_end = p + entry_end;
            if (next >= detail::split_reach) [[unlikely]] {
                // The blanks after the entry run past the split's reach: the
                // skip before the next entry goes over them.
                p = last_end;
                break;
            }
            shared = !feeds.any_in(entry_end, static_cast<unsigned>(next));
            p = following;
        }
        if (taken == 0) return false;
        // The lines, counted once for all the entries: the last entry's line
        // is that of its end, which no line feed comes between.
        std::uint64_t to_last = kernels_.count_newlines(first, last_end);
        std::uint64_t lines = to_last + kernels_.count_newlines(last_end, p);
        const void* feed = lines == 0 ? nullptr : memrchr(first, '\n', static_cast<std::size_t>(p - first));
        last_entry_line_ = c_.line() + to_last;
        c_.advance(p, lines, feed == nullptr ? nullptr : static_cast<const char*>(feed) + 1);
        entry_number_ += taken;
        entries_ += taken;
        previous_.valid = false;
        for (int k = 0; k < warning_kinds; ++k) {
            if (counts[k] != 0) report_.count_unshown(static_cast<warning_kind>(k), counts[k]);
        }
        return true;
    }

    // The reader's split and conversion of the entry at p, as it reads one:
    // what the vector conversion refuses the word scans of the same split may
    // still take. Where the entry after it starts, or null when not taken.
    const char* split_and_convert(const char* p, script_entry& e) {
        if (const char* next = kernels_.split_and_convert(p, spans_, e); next != nullptr) [[likely]]
            return next;
        if (spans_.count >= 18 && kernels_.vector_numbers && detail::convert_entry_numbers_by_words(p, spans_, e)) {
            return detail::next_entry(p, spans_.next(), spans_);
        }
        return nullptr;
    }
    std::size_t token_length(int i) const { return spans_.end(i) - spans_.begin(i); }

    // The kinds of warning, a bit each, of which no more are shown.
    unsigned quiet_kinds() const {
        unsigned quiet = 0;
        for (int k = 0; k < warning_kinds; ++k) {
            auto kind = static_cast<warning_kind>(k);
            quiet |= kind_bit(kind, !report_.shows(kind, 0));
        }
        return quiet;
    }
    static unsigned kind_bit(warning_kind kind, bool present) {
        return static_cast<unsigned>(present) << static_cast<int>(kind);
    }

    token_text& token() { return tokens_[current_]; }
    token_text& previous_token() { return tokens_[current_ ^ 1]; }

    void shared_line(const text_position& at, std::uint64_t entry) {
        pending_warning& w = pending_[pending_count_];
        w.kind = warning_kind::shared_line;
        w.at = at;
        if (report_.shows(w.kind, count_of(w.kind))) {
            std::snprintf(w.message, sizeof w.message, "entry %llu starts on the line where entry %llu ends",
                          static_cast<unsigned long long>(entry), static_cast<unsigned long long>(entry - 1));
        }
        ++pending_count_;
    }

    int count_of(warning_kind kind) const {
        int n = 0;
        for (int i = 0; i < pending_count_; ++i) n += pending_[i].kind == kind;
        return n;
    }

    void emit(const pending_warning* list, int count) {
        for (int i = 0; i < count; ++i) report_.warning(list[i].kind, list[i].at, list[i].message);
    }

    // One entry by the rules, field by field; false when it does not read.
    bool read_entry() {
        pending_count_ = 0;
        text_position first, last;
        for (int field = 0; field < 9; ++field) {
            if (field > 0 && !c_.skip_blanks()) {
                if (c_.read_failed()) return fail_reading();
                char message[256];
                std::snprintf(message, sizeof message, "entry %llu ends after %d of 9 fields",
                              static_cast<unsigned long long>(entry_number_), field);
                report_.error(last, message);
                return false;
            }
            text_position at = c_.position();
            if (field == 0) {
                ++entry_number_;
                first = at;
            }
            last = at;
            bool glued = previous_.valid && previous_.end_offset == at.offset;
            current_ ^= 1;
            c_.start_token(token());
            scan_result r;
            int32_t integer = 0;
            double real = 0;
            if (is_integer_field(field)) {
                r = c_.quick_int(integer) ? scan_result::converted : detail::scan_int(c_, integer);
            } else {
                r = c_.quick_real(real) ? scan_result::converted : detail::scan_real(c_, real, digits_);
            }
            c_.end_token();
            if (r != scan_result::converted) {
                if (c_.read_failed() && c_.peek() < 0) return fail_reading();
                return fail_field(field, at, r, glued);
            }
            // A number that an integer field stopped short of, such as 9.5,
            // read as two: where a later field fails, this is the likely cause.
            if (glued && is_integer_field(previous_.field) && (!split_.valid || split_.at.line != at.line)) {
                split_ = previous_;
                std::size_t kept = previous_token().kept();
                std::memcpy(split_text_, previous_token().bytes, kept < found_limit ? kept : found_limit);
                split_length_ = kept < found_limit ? kept : found_limit;
                std::size_t more = token().kept() < found_limit - split_length_ ? token().kept() : found_limit - split_length_;
                std::memcpy(split_text_ + split_length_, token().bytes, more);
                split_length_ += more;
            }
            previous_ = {true, at, c_.offset(), field, entry_number_};
            check_form(field, at, integer, real);
        }
        pending_warning layout[2];
        int layout_count = 0;
        if (last_entry_line_ == first.line) {
            pending_warning& w = layout[layout_count++];
            w.kind = warning_kind::shared_line;
            w.at = first;
            if (report_.shows(w.kind, 0)) {
                std::snprintf(w.message, sizeof w.message, "entry %llu starts on the line where entry %llu ends",
                              static_cast<unsigned long long>(entry_number_),
                              static_cast<unsigned long long>(entry_number_ - 1));
            }
        }
        if (last.line != first.line) {
            pending_warning& w = layout[layout_count++];
            w.kind = warning_kind::several_lines;
            w.at = first;
            if (report_.shows(w.kind, 0)) {
                std::snprintf(w.message, sizeof w.message, "entry %llu runs over lines %llu to %llu",
                              static_cast<unsigned long long>(entry_number_),
                              static_cast<unsigned long long>(first.line), static_cast<unsigned long long>(last.line));
            }
        }
        emit(layout, layout_count);
        emit(pending_, pending_count_);
        last_entry_line_ = last.line;
        ++entries_;
        return true;
    }

    void check_form(int field, const text_position& at, int32_t integer, double real) {
        const token_text& t = token();
        bool integer_field = is_integer_field(field);
        if (integer_field ? is_written_int(t.bytes, t.length) : is_written_real(t.bytes, t.length, real)) return;
        pending_warning& w = pending_[pending_count_];
        w.kind = integer_field ? warning_kind::integer_form : warning_kind::real_form;
        w.at = at;
        if (report_.shows(w.kind, count_of(w.kind))) {
            char found[quoted_room];
            quote_text(found, t.bytes, t.kept(), t.length > t.kept());
            char written[max_real_text + 1];
            char* end = integer_field ? format_int(written, integer) : format_real(written, real);
            *end = '\0';
            if (!integer_field && std::isnan(real)) {
                std::snprintf(w.message, sizeof w.message, "entry %llu: field %s: %s reads as not-a-number",
                              static_cast<unsigned long long>(entry_number_), field_names[field], found);
            } else if (!integer_field && std::isinf(real)) {
                std::snprintf(w.message, sizeof w.message, "entry %llu: field %s: %s reads as an infinity",
                              static_cast<unsigned long long>(entry_number_), field_names[field], found);
            } else {
                std::snprintf(w.message, sizeof w.message,
                              "entry %llu: field %s: %s is not as the programs write it: %s",
                              static_cast<unsigned long long>(entry_number_), field_names[field], found, written);
            }
        }
        ++pending_count_;
    }

    bool fail_reading() {
        read_error_ = true;
        report_.read_error(c_.read_error());
        return false;
    }

    // The field's error, in the words of the reader's own message after
    // "line N: ", with a likely cause where a number was read as two.
    bool fail_field(int field, text_position at, scan_result r, bool glued) {
        token_text& t = token();
        bool integer_field = is_integer_field(field);
        std::size_t length;
        bool cut;
        if (r == scan_result::not_a_number) {
            // What was found runs on to the end of its line.
            c_.take_to_line_end(found_limit);
            length = t.length < found_limit + 1 ? t.length : found_limit + 1;
            if (length <= found_limit && length > 0 && t.bytes[length - 1] == '\r') --length;
        } else {
            length = t.length < found_limit + 1 ? t.length : found_limit + 1;
        }
        cut = length > found_limit;
        if (cut) length = found_limit;
        char found[quoted_room];
        quote_text(found, t.bytes, length, cut);
        const char* what = r == scan_result::not_a_number ? (integer_field ? "expected an integer" : "expected a real")
                                                          : (integer_field ? "integer out of range" : "real out of range");
        char message[1024];
        int used = std::snprintf(message, sizeof message, "entry %llu: field %s: %s, found %s",
                                 static_cast<unsigned long long>(entry_number_), field_names[field], what, found);
        if (r == scan_result::not_a_number && glued && is_integer_field(previous_.field) && used > 0) {
            // The text left over is the found text up to its first blank.
            std::size_t rest = 0;
            while (rest < length && !detail::is_space(static_cast<unsigned char>(t.bytes[rest]))) ++rest;
            const token_text& before = previous_token();
            char whole[2 * found_limit];
            std::size_t head = before.kept() < found_limit ? before.kept() : found_limit;
            std::size_t tail = rest < found_limit ? rest : found_limit;
            std::memcpy(whole, before.bytes, head);
            std::memcpy(whole + head, t.bytes, tail);
            char left[quoted_room], from[quoted_room];
            quote_text(left, t.bytes, tail, false, '\'');
            quote_text(from, whole, head + tail, false);
            used += std::snprintf(message + used, sizeof message - static_cast<std::size_t>(used),
                                  "; %s left over from %s in field %s of entry %llu", left, from,
                                  field_names[previous_.field], static_cast<unsigned long long>(previous_.entry));
            at = previous_.at;
            if (split_.valid && split_.at.line == at.line && split_.at.offset < previous_.at.offset) {
                char split[quoted_room];
                quote_text(split, split_text_, split_length_, false);
                used += std::snprintf(message + used, sizeof message - static_cast<std::size_t>(used),
                                      ", after %s at column %llu was read as two numbers (fields %s and %s of entry %llu)",
                                      split, static_cast<unsigned long long>(split_.at.column),
                                      field_names[split_.field], field_names[(split_.field + 1) % 9],
                                      static_cast<unsigned long long>(split_.entry));
                at = split_.at;
            }
            if (used > 0 && static_cast<std::size_t>(used) < sizeof message - 1) std::strcat(message, "?");
        }
        report_.error(at, message);
        return false;
    }

    check_cursor c_;
    problem_report& report_;
    detail::real_digits digits_;
    token_text tokens_[2];
    int current_ = 0;
    token_place previous_;
    token_place split_;
    char split_text_[2 * found_limit];
    std::size_t split_length_ = 0;
    std::uint64_t entry_number_ = 0;  // entries started, broken ones included
    std::uint64_t entries_ = 0;       // entries read in full
    std::uint64_t last_entry_line_ = 0;  // the line of the last field of the entry before, 0 for none
    bool read_error_ = false;
    pending_warning pending_[9];
    int pending_count_ = 0;
    unsigned canonical_misses_ = 0;
    unsigned canonical_skips_ = 0;
    canonical_run run_;
    // The reader's own kernels: the canonical run matcher, the split and
    // conversion, the line count.
    const detail::kernel_set& kernels_;
    bool split_entries_;
    std::uint64_t refused_at_ = ~std::uint64_t{0};  // where the split last took no entry
    detail::token_spans spans_;
};

}  // namespace

std::uint64_t check_script(input_stream& in, problem_report& report, check_ways ways,
                           const detail::kernel_set& kernels) {
    script_checker checker(in, report, ways, kernels);
    return checker.run();
}

std::uint64_t check_script(input_stream& in, problem_report& report, check_ways ways) {
    return check_script(in, report, ways, detail::active_kernels());
}

}  // namespace cuekit::cuecheck
