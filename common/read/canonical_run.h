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
// on the bytes after its line feed (a real cut short by the line's end flags
// the line feed). The bytes from the window's end on are never part of a line
// (the '\0' there is bad), but are read: the caller's buffer needs the slack
// of input_stream after its data.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "read/canonical_line.h"
#include "cuekit/entry_reader.h"

namespace cuekit::detail {

// What the lines over one block are checked with.
struct block_masks {
    uint64_t space;
    uint64_t newline;
    uint64_t real_end;  // seven bytes after each point: where that real's field must end
    uint64_t bad;       // a rule that every canonical line keeps is broken here
    uint64_t long_run;  // the tenth digit of a run of ten or more: a range to check
};

// The bits of the block before that the rules look back at. The first block
// of a run starts a line, as if one had just ended.
struct block_history {
    uint64_t separator = uint64_t{1} << 63;
    uint64_t digit = 0, minus = 0, point = 0, first_zero = 0, minus_zero = 0, run2 = 0, run4 = 0, run6 = 0;
    uint64_t point_near2 = 0, point_near4 = 0;
};

// Bits of `now` moved k places towards the end of the text, the top k bits of
// the block before coming in below (1 <= k <= 63).
inline uint64_t after(uint64_t now, uint64_t before, unsigned k) { return now << k | before >> (64 - k); }

// The line rules, written once for one block (W a 64-bit word, History a
// block_history) and for several blocks side by side (W a vector of words, a
// block to a lane, as the AVX-512 kernels derive them). Shift::after<k>(now,
// before) moves the bits of `now` k places towards the end of the text, those
// of the block before coming in below. `h` holds the block before's bits on
// entry and this block's on return.
template <class W, class Shift, class History>
[[gnu::always_inline]] inline void apply_line_rules(const W& space, const W& newline, const W& digit, const W& minus,
                                                    const W& point, const W& zero, History& h, W& real_end_out,
                                                    W& bad_out, W& long_run_out) {
    W separator = space | newline;
    W field_start = Shift::template after<1>(separator, h.separator);
    W after_minus = Shift::template after<1>(minus, h.minus);
    W bad = ~(digit | separator | minus | point);
    bad |= separator & field_start;                         // an empty field, or a blank line
    bad |= minus & ~field_start;                            // a sign inside a number
    bad |= after_minus & ~digit;                            // a sign without a digit after it
    bad |= point & field_start;                             // a point without a digit before it
                                                            // (in "-." the sign has none after it)
    W run2 = digit & Shift::template after<1>(digit, h.digit);  // the last digits of runs of two or more
    W run4 = run2 & Shift::template after<2>(run2, h.run2);
    W run6 = run4 & Shift::template after<4>(run2, h.run2);
    W run8 = run4 & Shift::template after<4>(run4, h.run4);
    W run10 = run8 & Shift::template after<8>(run2, h.run2);
    // Six digits after each point, then a space (a seventh digit or a point
    // would stand where the space must be).
    W real_end = Shift::template after<7>(point, h.point);
    bad |= real_end & ~(space & Shift::template after<1>(run6, h.run6));
    // The line feed within seven bytes after a point, where that real's
    // field would end past the line.
    W point_near2 = point | Shift::template after<1>(point, h.point);
    W point_near4 = point_near2 | Shift::template after<2>(point_near2, h.point_near2);
    bad |= newline & (point_near4 | Shift::template after<4>(point_near4, h.point_near4));
    W first_zero = (field_start | after_minus) & zero;
    bad |= Shift::template after<1>(first_zero, h.first_zero) & digit;    // a leading zero
    W minus_zero = after_minus & zero;
    bad |= Shift::template after<1>(minus_zero, h.minus_zero) & separator;  // the integer "-0"
    h.separator = separator;
    h.digit = digit;
    h.minus = minus;
    h.point = point;
    h.point_near2 = point_near2;
    h.point_near4 = point_near4;
    h.first_zero = first_zero;
    h.minus_zero = minus_zero;
    h.run2 = run2;
    h.run4 = run4;
    h.run6 = run6;
    real_end_out = real_end;
    bad_out = bad;
    long_run_out = run10;
}

// The shift of one block's word.
struct word_shift {
    template <unsigned k>
    static uint64_t after(uint64_t now, uint64_t before) {
        return detail::after(now, before, k);
    }
};

inline block_masks derive_block(const byte_classes& c, block_history& h) {
    block_masks m{c.space, c.newline, 0, 0, 0};
    apply_line_rules<uint64_t, word_shift>(c.space, c.newline, c.digit, c.minus, c.point, c.zero, h, m.real_end, m.bad,
                                           m.long_run);
    return m;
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

// Room for the blocks of one run: line k starts at most 64 * k bytes on, so no
// accepted line reaches past the first capacity + 1 blocks.
inline constexpr std::size_t run_blocks = canonical_run::capacity + 1;
inline constexpr std::size_t largest_group = 8;

// The masks of the blocks of a run, one array per mask, so that a group of
// blocks can be derived side by side in the lanes of a vector. `attention` is
// bad | long_run, so that the common case costs one test. Each array starts
// on a 64-byte boundary and has room for a whole group past the last block,
// and for one more (the AVX-512 kernels read the masks of eight lines from
// the two groups they may reach).
inline constexpr std::size_t derived_room = (run_blocks + 2 * largest_group) / largest_group * largest_group;
struct derived_blocks {
    alignas(64) uint64_t space[derived_room];
    alignas(64) uint64_t newline[derived_room];
    alignas(64) uint64_t real_end[derived_room];
    alignas(64) uint64_t bad[derived_room];
    alignas(64) uint64_t long_run[derived_room];
    alignas(64) uint64_t attention[derived_room];
};

// Derives blocks first to first + count - 1 of the text at p, one at a time.
template <class Classes>
[[gnu::always_inline]] inline void derive_blocks_one_by_one(const char* p, std::size_t first, std::size_t count,
                                                            block_history& h, derived_blocks& d) {
    for (std::size_t i = first; i < first + count; ++i) {
        block_masks m = derive_block(Classes::of(p + 64 * i), h);
        d.space[i] = m.space;
        d.newline[i] = m.newline;
        d.real_end[i] = m.real_end;
        d.bad[i] = m.bad;
        d.long_run[i] = m.long_run;
        d.attention[i] = m.bad | m.long_run;
    }
}

// Lists the line feeds of blocks first to first + count - 1 at ends[listed]
// on, and counts them in listed; may write up to 64 entries past them.
[[gnu::always_inline]] inline void list_line_feeds_one_by_one(const derived_blocks& d, std::size_t first,
                                                              std::size_t count, uint32_t* ends, std::size_t& listed) {
    for (std::size_t i = first; i < first + count; ++i) {
        uint32_t base = static_cast<uint32_t>(64 * i);
        uint64_t nl = d.newline[i];
        // Canonical lines are at least 39 bytes, so mostly one or two a block.
        ends[listed] = base + static_cast<uint32_t>(std::countr_zero(nl));
        nl = without_lowest(nl);
        ends[listed + 1] = base + static_cast<uint32_t>(std::countr_zero(nl));
        nl = without_lowest(nl);
        std::size_t more = listed + 2;
        for (; nl != 0; nl = without_lowest(nl)) ends[more++] = base + static_cast<uint32_t>(std::countr_zero(nl));
        listed += static_cast<std::size_t>(std::popcount(d.newline[i]));
    }
}

// Matches canonical lines one after another from p (which must not be a
// blank), each of at most 64 bytes and ending before `end`, and stores up to
// `capacity` of them. Returns how many; it stops at the first line that is not
// canonical or is longer, which is left for the single-line matcher to judge.
// Classes::derive(p, first, count, h, d) derives up to Classes::group blocks
// (from first on, each starting before end), h a Classes::history that starts
// as a block_history does and carries the bits of the blocks before, and
// Classes::list_line_feeds(d, first, count, ends, listed) lists their line
// feeds as list_line_feeds_one_by_one does; Classes::kind_and_time gives a
// line's kind and time. Where Classes::lines_at_once is not 0,
// Classes::match_lines(p, d, derived, ends, at, lines) first tries that many
// lines at once (their line feeds at ends[0...], the first starting at at):
// when all of them are simple (within 64 bytes, eight spaces then the reals,
// no block they touch needing attention) it writes their records and returns
// true; otherwise it writes nothing and they are judged one by one. The
// kernels inline these into functions compiled for their instruction sets.
//
// The blocks are derived a group at a time ahead of the lines, and the line
// feeds they hold listed; a line's bounds are then two entries of that list,
// so that no line waits for the one before it to be measured.
template <class Classes>
[[gnu::always_inline]] inline std::size_t match_lines_with(const char* p, const char* end, canonical_run::line* lines,
                                                           std::size_t capacity, derived_blocks& d) {
    static_assert(Classes::group <= largest_group);
    if (capacity > canonical_run::capacity) capacity = canonical_run::capacity;
    std::size_t blocks = static_cast<std::size_t>(end - p + 63) / 64;  // those that start before end
    if (blocks > run_blocks) blocks = run_blocks;
    // A block's line feeds are all listed before the lines are judged, and a
    // block is derived only while no more than `capacity` are listed.
    uint32_t ends[canonical_run::capacity + 1 + 64 * largest_group];
    std::size_t listed = 0;
    typename Classes::history h;
    std::size_t derived = 0;
    std::size_t n = 0;
    uint32_t at = 0;
    std::size_t at_once_from = 0;  // lines before this were found not simple
    while (n < capacity) {
        if (listed <= capacity) {
            // Classes::first_group blocks first (two are all that a run of
            // one line needs: text that is seldom canonical), then whole groups.
            std::size_t group = derived == 0 ? Classes::first_group : Classes::group;
            std::size_t count = blocks - derived < group ? blocks - derived : group;
            Classes::derive(p, derived, count, h, d);
            Classes::list_line_feeds(d, derived, count, ends, listed);
            derived += count;
        }
        std::size_t ready = listed < capacity ? listed : capacity;
        for (; n < ready; ++n) {
            if constexpr (Classes::lines_at_once != 0) {
                // A group that is not simple is judged line by line, and so
                // is the next, before groups are tried again. Fewer lines than
                // a group wait for the next blocks, while there are more.
                bool more = derived < blocks && listed <= capacity;
                if (n >= at_once_from) {
                    while (n + Classes::lines_at_once <= ready) {
                        if (!Classes::match_lines(p, d, derived, ends + n, at, lines + n)) {
                            at_once_from = n + 2 * Classes::lines_at_once;
                            break;
                        }
                        n += Classes::lines_at_once;
                        at = ends[n - 1] + 1;
                    }
                    if (n >= at_once_from && more) break;
                }
                if (n == ready) break;
            }
            uint32_t last = ends[n];  // the line feed
            if (last - at >= 64) return n;  // longer than 64 bytes
            // The block of the line's start and the one of its line feed,
            // which is the next or the same; in the latter case its bits fall
            // outside the line.
            std::size_t a = at >> 6, b = last >> 6;
            unsigned s = at & 63;
            // The 64 bits from the line's start on.
            auto window = [s](uint64_t low, uint64_t high) { return low >> s | (high << 1) << (63 - s); };
            uint64_t line = (uint64_t{2} << (last - at)) - 1;
            bool attention = (d.attention[a] | d.attention[b]) != 0;
            if (attention && (window(d.bad[a], d.bad[b]) & line) != 0) return n;
            uint64_t spaces = window(d.space[a], d.space[b]) & line;
            uint64_t real_ends = window(d.real_end[a], d.real_end[b]) & line;
            if (!Classes::eight_spaces_then_reals(spaces, real_ends)) return n;
            unsigned kind_end = static_cast<unsigned>(std::countr_zero(spaces));
            unsigned time_end = static_cast<unsigned>(std::countr_zero(without_lowest(spaces)));
            // Ten digits: an integer, which may lie beyond the 32-bit range.
            if (attention && (window(d.long_run[a], d.long_run[b]) & line) != 0) {
                canonical_fields where;
                if (!match_canonical_line_scalar(p + at, where) || where.end != p + last + 1) return n;
            }
            canonical_run::line& record = lines[n];
            record.time_begin = at + kind_end + 1;
            record.time_end = at + time_end;
            record.end = last + 1;
            if ((kind_end | (time_end - kind_end - 1)) > 9) {  // ten digits, or a sign and nine
                record.kind = field_value(p + at, kind_end);
                record.time = field_value(p + at + kind_end + 1, time_end - kind_end - 1);
            } else {
                Classes::kind_and_time(p + at, kind_end, p + at + kind_end + 1, time_end - kind_end - 1, record.kind,
                                       record.time);
            }
            at = last + 1;
        }
        if (derived == blocks) break;
    }
    return n;
}

}  // namespace cuekit::detail
