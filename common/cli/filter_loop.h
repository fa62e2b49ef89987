#pragma once

// The filters' one loop: a script passed from standard input to standard
// output entry by entry, a rule deciding each entry's fate.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unistd.h>

#include "cli/finish.h"
#include "cli/widened.h"
#include "cuekit/entry_reader.h"
#include "cuekit/entry_writer.h"
#include "cuekit/input_stream.h"
#include "cuekit/output_stream.h"
#include "cuekit/script_entry.h"
#include "write/time_text.h"

namespace cuekit {

// What a filter does with one entry, decided from the kind and time it was read with.
enum class verdict { pass, drop, retime };

// A filter rule is a type with
//     verdict judge(int32_t kind, int32_t time, int32_t& new_time) const;
// that sets new_time when it answers verdict::retime, and otherwise leaves it
// at the time it was given or sets it to that time (a passing entry's new time
// is written too, so that the choice costs no branch), and
//     static constexpr bool retimes;
// false when it never answers verdict::retime. No other field is ever
// changed, which is what lets a line the writer wrote travel through as text.

namespace filter_detail {

// Copies n bytes of a run. Up to 64 go as one fixed block: the run's bytes are
// followed by the stream's slack, and the room reserved for the run has 64
// bytes to spare.
inline char* put_bytes(char* out, const char* from, std::size_t n) {
    if (n <= 64) {
        std::memcpy(out, from, 64);
    } else {
        std::memcpy(out, from, n);
    }
    return out + n;
}

// Copies n bytes of a run 64 at a time, as put_bytes may read and write up to
// 63 past them. A library memcpy of this size may use a string move, which on
// some processors runs several times slower when the source and destination
// lie a few bytes apart modulo 4096 (as they may here).
inline char* copy_blocks(char* out, const char* from, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 64) std::memcpy(out + i, from + i, 64);
    return out + n;
}

// The lines of a run from the first on that pass unchanged: how many.
template <class Rule>
std::size_t lines_passed(const canonical_run& run, const Rule& rule) {
    std::size_t k = 0;
    for (; k < run.count; ++k) {
        const canonical_run::line& line = run.lines[k];
        int32_t new_time = line.time;
        if (rule.judge(line.kind, line.time, new_time) != verdict::pass) break;
    }
    return k;
}

// A run of canonical lines. The lines from its start that pass unchanged are
// copied in one go: a rule that changes nothing in a run (pullback 0, a
// kindsieve whose kinds all pass) copies it whole, and one that changes much
// stops looking at one of the first lines. From the first line that changes
// on, a rule that may move times copies the text between the times whole,
// every time formatted anew, and breaks it where a line is dropped. One that
// only drops writes every line and takes a dropped one back, so that its
// verdicts, which follow the data, cost no branch.
template <class Rule>
void filter_run(output_stream& out, const canonical_run& run, const Rule& rule) {
    const char* text = run.begin;
    std::uint32_t size = run.lines[run.count - 1].end;
    char* p = out.reserve(size + run.count * max_int_text + 64);
    std::size_t passed = lines_passed(run, rule);
    std::uint32_t begin = passed == 0 ? 0 : run.lines[passed - 1].end;
    p = copy_blocks(p, text, begin);
    if constexpr (Rule::retimes) {
        std::uint32_t copied = begin;  // the text before this offset is written (or dropped)
        for (std::size_t k = passed; k < run.count; ++k) {
            const canonical_run::line& line = run.lines[k];
            int32_t new_time = line.time;
            verdict v = rule.judge(line.kind, line.time, new_time);
            if (v == verdict::drop) {
                p = put_bytes(p, text + copied, begin - copied);
                copied = line.end;
            } else {
                // A line that passes has its time written anew as well: a
                // canonical time is the "%d" text of its value, so the bytes
                // are the same, and the choice between the two, which follows
                // the data, costs no branch.
                p = put_bytes(p, text + copied, line.time_begin - copied);
                p = format_time(p, static_cast<uint32_t>(new_time));
                copied = line.time_end;
            }
            begin = line.end;
        }
        p = put_bytes(p, text + copied, size - copied);
    } else {
        for (std::size_t k = passed; k < run.count; ++k) {
            const canonical_run::line& line = run.lines[k];
            int32_t new_time = line.time;
            verdict v = rule.judge(line.kind, line.time, new_time);
            char* start = p;
            p = put_bytes(p, text + begin, line.end - begin);
            p = v == verdict::drop ? start : p;
            begin = line.end;
        }
    }
    out.commit(p);
}

}  // namespace filter_detail

// Passes the script on standard input to standard output entry by entry, in
// one pass and constant memory, and returns the exit status.
template <class Rule>
int filter_script(const Rule& rule) {
    constexpr std::size_t buffer_size = std::size_t{1} << 20;
    input_stream in(widened(STDIN_FILENO), buffer_size);
    output_stream out(widened(STDOUT_FILENO), buffer_size);
    // Before the input makes the filter wait, it passes on all it has read: an
    // input that stays open (tail -f, a terminal) flows through entry by entry.
    // Once a write has failed the input ends there, and finish reports it.
    in.on_wait([](void* output) { return static_cast<output_stream*>(output)->flush(); }, &out);
    entry_reader reader(in);
    script_entry entry;
    canonical_run run;
    read_outcome read;
    // A failed stream drops everything after its first error; stop reading at
    // once rather than filter the rest of the input into nothing. Only making
    // room in it can fail it.
    while ((read = read_entry_run(reader, entry, run)) != read_outcome::failed) {
        if (read == read_outcome::canonical) {
            filter_detail::filter_run(out, run, rule);
            if (out.failed()) return finish(out);
        } else {
            int32_t new_time = entry.time;
            verdict v = rule.judge(entry.kind, entry.time, new_time);
            // As for a canonical line, the new time is taken whatever the
            // verdict (a time that stays is its own new time): a store made
            // only on retime would be a branch that follows the data.
            if constexpr (Rule::retimes) {
                entry.time = new_time;
            } else {
                // Hidden from the compiler, the verdict is worked out as a
                // value and a drop costs one branch; seen through, the compiler
                // branches on each test of the rule in turn (kindsieve's first,
                // of the time, goes either way about half the time).
                asm("" : "+r"(v));
            }
            if (v != verdict::drop && write_entry(out, entry) < 0) return finish(out);
        }
    }
    // A flush before waiting that failed ended the input there: the reader's
    // failure is then ours, and only the write error is reported.
    return out.failed() ? finish(out) : finish(out, reader);
}

}  // namespace cuekit
