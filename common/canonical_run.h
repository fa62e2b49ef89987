#pragma once

// Recognising a run of canonical lines, one after another, in one pass over
// their bytes. Each 64-byte block is classified once; the rules that concern
// only neighbouring bytes (which bytes may appear, where a sign, a point or a
// leading zero may stand) are checked on whole blocks at once and leave one
// "bad" bit where they are broken. What is left per line is its layout: eight
// spaces and the line feed, with the three reals in the sixth to eighth fields.
//
// Every rule is written to flag the later of the bytes it relates, so a block's
// bits depend on itself and the block before only, and a line's verdict never
// on the bytes after its line feed. The one rule that would have to flag a
// byte past the line, a point's field ending seven bytes on, is checked per
// line. The bytes from the window's end on are never part of a line (the '\0'
// there is bad), but are read: the caller's buffer needs the slack of
// input_stream after its data.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "canonical_line.h"
#include "cuekit/entry_reader.h"

namespace cuekit::detail {

#if defined(__SSE2__)

// What the lines over one block are checked with.
struct block_masks {
    uint64_t space;
    uint64_t newline;
    uint64_t point;
    uint64_t real_end;  // seven bytes after each point: where that real's field must end
    uint64_t bad;       // a rule that every canonical line keeps is broken here
    uint64_t long_run;  // the tenth digit of a run of ten or more: a range to check
};

// The bits of the block before that the rules look back at. The first block
// of a run starts a line, as if one had just ended.
struct block_history {
    uint64_t separator = uint64_t{1} << 63;
    uint64_t digit = 0, minus = 0, point = 0, first_zero = 0, minus_zero = 0, run2 = 0, run4 = 0, run6 = 0;
};

// Bits of `now` moved k places towards the end of the text, the top k bits of
// the block before coming in below (1 <= k <= 63).
inline uint64_t after(uint64_t now, uint64_t before, unsigned k) { return now << k | before >> (64 - k); }

inline block_masks derive_block(const byte_classes& c, block_history& h) {
    uint64_t separator = c.space | c.newline;
    uint64_t field_start = after(separator, h.separator, 1);
    uint64_t after_minus = after(c.minus, h.minus, 1);
    uint64_t bad = ~(c.digit | separator | c.minus | c.point);
    bad |= separator & field_start;                         // an empty field, or a blank line
    bad |= c.minus & ~field_start;                          // a sign inside a number
    bad |= after_minus & ~c.digit;                          // a sign without a digit after it
    bad |= c.point & field_start;                           // a point without a digit before it
                                                            // (in "-." the sign has none after it)
    uint64_t run2 = c.digit & after(c.digit, h.digit, 1);  // the last digits of runs of two or more
    uint64_t run4 = run2 & after(run2, h.run2, 2);
    uint64_t run6 = run4 & after(run2, h.run2, 4);
    uint64_t run8 = run4 & after(run4, h.run4, 4);
    uint64_t run10 = run8 & after(run2, h.run2, 8);
    // Six digits after each point, then a space (a seventh digit or a point
    // would stand where the space must be).
    uint64_t real_end = after(c.point, h.point, 7);
    bad |= real_end & ~(c.space & after(run6, h.run6, 1));
    uint64_t first_zero = (field_start | after_minus) & c.zero;
    bad |= after(first_zero, h.first_zero, 1) & c.digit;    // a leading zero
    uint64_t minus_zero = after_minus & c.zero;
    bad |= after(minus_zero, h.minus_zero, 1) & separator;  // the integer "-0"
    h.separator = separator;
    h.digit = c.digit;
    h.minus = c.minus;
    h.point = c.point;
    h.first_zero = first_zero;
    h.minus_zero = minus_zero;
    h.run2 = run2;
    h.run4 = run4;
    h.run6 = run6;
    return {c.space, c.newline, c.point, real_end, bad, run10};
}

// The value of an integer field of one to nine digits after an optional sign.
inline int32_t short_field_value(const char* p, unsigned length) {
    bool negative = *p == '-';
    p += negative;
    unsigned n = length - negative;
    uint32_t v = n <= 8 ? digits_value(load_word(p), n)
                        : digits_value(load_word(p), 8) * 10 + static_cast<uint32_t>(p[8] - '0');
    return static_cast<int32_t>(negative ? 0u - v : v);
}

// Clears the lowest set bit of x.
inline uint64_t without_lowest(uint64_t x) { return x & (x - 1); }

// Eight spaces, of which the last three (and only they) end reals (real_ends
// lies within spaces).
inline bool eight_spaces_then_reals(uint64_t spaces, uint64_t real_ends) {
    uint64_t last_three = without_lowest(without_lowest(without_lowest(without_lowest(without_lowest(spaces)))));
    uint64_t last = without_lowest(without_lowest(last_three));
    return last_three == real_ends && last != 0 && without_lowest(last) == 0;
}

// The same with a population count instruction.
inline bool eight_spaces_then_reals_by_count(uint64_t spaces, uint64_t real_ends) {
    return std::popcount(spaces) == 8 && std::popcount(real_ends) == 3 &&
           (spaces ^ real_ends) < (real_ends & (0 - real_ends));
}

// Matches canonical lines one after another from p (which must not be a
// blank), each of at most 64 bytes and ending before `end`, and stores up to
// `capacity` of them. Returns how many; it stops at the first line that is not
// canonical or is longer, which is left for the single-line matcher to judge.
// Classes::of(q) gives the byte_classes of the 64 bytes at q; the variants
// below inline this into functions compiled for their instruction sets.
template <class Classes>
[[gnu::always_inline]] inline std::size_t match_run_with(const char* p, const char* end, canonical_run::line* lines,
                                                         std::size_t capacity) {
    block_history h;
    const block_masks beyond = {0, 0, 0, 0, ~uint64_t{0}, 0};  // a block from the window's end on
    std::size_t blocks = static_cast<std::size_t>(end - p + 63) / 64;  // those that start before end
    // The block holding the line's start and the one after, which the line
    // may reach into.
    block_masks a = blocks > 0 ? derive_block(Classes::of(p), h) : beyond;
    block_masks b = blocks > 1 ? derive_block(Classes::of(p + 64), h) : beyond;
    std::size_t block = 0;
    std::size_t n = 0;
    uint32_t at = 0;
    while (n < capacity) {
        if ((at >> 6) != block) {
            // A line is at most 64 bytes: the next start is at most one block on.
            ++block;
            a = b;
            b = block + 1 < blocks ? derive_block(Classes::of(p + 64 * (block + 1)), h) : beyond;
        }
        unsigned s = at & 63;
        // The 64 bits from the line's start on.
        auto window = [s](uint64_t low, uint64_t high) { return low >> s | (high << 1) << (63 - s); };
        uint64_t newline = window(a.newline, b.newline);
        if (newline == 0) break;  // longer than 64 bytes
        newline &= 0 - newline;
        uint64_t line = newline | (newline - 1);
        // Bad bytes and long runs are rare: one test for both blocks first.
        bool attention = (a.bad | b.bad | a.long_run | b.long_run) != 0;
        if (attention && (window(a.bad, b.bad) & line) != 0) break;
        uint64_t spaces = window(a.space, b.space) & line;
        uint64_t real_ends = window(a.real_end, b.real_end) & line;
        // A point whose field would end after the line feed breaks no rule
        // inside the line: every point must have its field's end in it.
        if ((window(a.point, b.point) & line) != real_ends >> 7) break;
        if (!Classes::eight_spaces_then_reals(spaces, real_ends)) break;
        unsigned length = static_cast<unsigned>(std::countr_zero(newline)) + 1;
        canonical_run::line& record = lines[n];
        if (attention && (window(a.long_run, b.long_run) & line) != 0) {
            // Ten digits: an integer, which may lie beyond the 32-bit range.
            canonical_fields where;
            if (!match_canonical_line_scalar(p + at, where) || where.end != p + at + length) break;
            record = {where.kind, where.time, static_cast<uint32_t>(where.time_begin - p),
                      static_cast<uint32_t>(where.time_end - p), at + length};
        } else {
            unsigned kind_end = static_cast<unsigned>(std::countr_zero(spaces));
            unsigned time_end = static_cast<unsigned>(std::countr_zero(without_lowest(spaces)));
            int32_t kind, time;
            Classes::kind_and_time(p + at, kind_end, p + at + kind_end + 1, time_end - kind_end - 1, kind, time);
            record = {kind, time, at + kind_end + 1, at + time_end, at + length};
        }
        at += length;
        ++n;
    }
    return n;
}

struct sse2_classes {
    static byte_classes of(const char* q) { return classify_bytes(q); }
    static bool eight_spaces_then_reals(uint64_t spaces, uint64_t real_ends) {
        return detail::eight_spaces_then_reals(spaces, real_ends);
    }
    static void kind_and_time(const char* k, unsigned k_length, const char* t, unsigned t_length, int32_t& kind,
                              int32_t& time) {
        kind = short_field_value(k, k_length);
        time = short_field_value(t, t_length);
    }
};

inline std::size_t match_canonical_run(const char* p, const char* end, canonical_run::line* lines,
                                       std::size_t capacity) {
    return match_run_with<sse2_classes>(p, end, lines, capacity);
}

// The variants (run_matcher), with the bytes classified by SSE2, AVX2 or
// AVX-512BW instructions (the latter two with BMI1/BMI2 and POPCNT).
// The widest the processor has.
run_matcher best_run_matcher();
// All that the processor has, for the tests.
std::vector<run_matcher> usable_run_matchers();

#endif

}  // namespace cuekit::detail
