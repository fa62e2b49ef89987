#pragma once

// Finding where the nine numbers of an entry lie before reading any of them,
// from masks of the white space in the next 128 bytes, so that each number can
// then be taken on its own instead of each waiting for the one before.
//
// White space never continues a number, so when the library's rules, applied
// at a token's first byte, take exactly the bytes up to the blank that ends
// it, that token is one field and the next field starts at the next token.
// The caller checks that for every token; where it fails (numbers written
// together, like "5-3", or text that is not a number) it reads the entry by
// the rules byte after byte instead.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "read/numbers/word_scan.h"

namespace cuekit::detail {

// Bytes the token split reads from where it starts.
inline constexpr std::size_t split_reach = 128;

// Where the tokens start and end: edges[0] is the first token's start, edges[1]
// its end (the blank after it), and so on. Only the first 19 edges, and
// whether there are that many, are of use.
struct token_spans {
    unsigned char edges[split_reach + 8];
    unsigned count;  // edges found

    unsigned begin(int i) const { return edges[2 * i]; }
    unsigned end(int i) const { return edges[2 * i + 1]; }
    // The first byte after the blanks that follow the ninth; split_reach if not seen.
    unsigned next() const { return count > 18 ? edges[18] : static_cast<unsigned>(split_reach); }
};

// The positions of the set bits of each byte value, one a byte from the
// lowest, and how many there are.
struct byte_bit_positions {
    uint64_t positions[256];
    // A word each, to add straight from memory.
    uint64_t counts[256];
};

constexpr byte_bit_positions make_byte_bit_positions() {
    byte_bit_positions t{};
    for (unsigned m = 0; m < 256; ++m) {
        unsigned n = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if ((m >> bit & 1) != 0) t.positions[m] |= uint64_t{bit} << (8 * n++);
        }
        t.counts[m] = n;
    }
    return t;
}

inline constexpr byte_bit_positions byte_bits = make_byte_bit_positions();

// The offset of each mask byte's positions, in every byte of a word, for the
// edge writer to add from memory.
struct byte_offsets {
    uint64_t of[16];
    constexpr byte_offsets() : of{} {
        for (int i = 0; i < 16; ++i) of[i] = 0x0808080808080808 * static_cast<uint64_t>(i);
    }
};
inline constexpr byte_offsets edge_offsets;

// The offsets, through a pointer the compiler cannot see into: otherwise it
// builds each as a constant of its own rather than add it from the table.
inline const uint64_t* opaque_edge_offsets() {
    const uint64_t* offsets = edge_offsets.of;
    asm("" : "+r"(offsets));
    return offsets;
}

// Writes out the positions of the edges in bytes [from, to) of the edge masks.
// The offset of the byte's positions and the count each go on by an add
// straight from a table, and each mask byte comes out of its word by one
// rotation (with BMI2, rorx, which leaves the word in place). Storing the
// masks and loading their bytes back would take fewer instructions, but the
// next entry, whose start comes from these edges, then waits longer for it.
template <int from, int to>
[[gnu::always_inline]] inline void write_edges(const uint64_t (&edges)[2], token_spans& spans, uint64_t& count,
                                               const uint64_t* offsets) {
#pragma GCC unroll 16
    for (int i = from; i < to; ++i) {
        unsigned m = static_cast<unsigned>(std::rotr(edges[i >> 3], 8 * (i & 7))) & 0xFF;
        uint64_t positions = byte_bits.positions[m] + offsets[i];
        std::memcpy(spans.edges + count, &positions, sizeof positions);
        count += byte_bits.counts[m];
    }
}

// Splits the 128 bytes at p (p itself not white space) into tokens: where
// the entry after the nine tokens starts (spans.next()), or 0 when nine tokens
// and the blank after the ninth do not all lie within them. Where the next
// entry starts is what the next read waits for: it comes back in a register
// rather than through the edges just stored.
//
// A token edge is a byte that differs from the one before in being white
// space (the byte before p counts as white space), so starts and ends
// alternate. Their positions are written out a byte of the mask at a time
// from a table, eight at once, each write moved on by the count of the one
// before: no branch per edge.
//
// Nearly every entry, with the start of the next, lies within 96 bytes: the
// last 32 are only looked at when the first 96 do not hold that much. An edge
// depends only on the bytes up to it, so those found stay right.
//
// Spaces gives the white space a bit a byte: Spaces::bits64(p) of the 64 bytes
// at p, Spaces::bits32(p) of 32. Where Spaces::eager_tail, all 128 bytes are
// classified at once (for wide vectors, cheaper than a second step).
template <class Spaces>
[[gnu::always_inline]] inline unsigned split_tokens_with(const char* p, token_spans& spans) {
    uint64_t low = Spaces::bits64(p);
    uint64_t high = Spaces::eager_tail ? Spaces::bits64(p + 64) : Spaces::bits32(p + 64);
    uint64_t edges[2] = {low ^ (low << 1 | 1), high ^ (high << 1 | low >> 63)};
    const uint64_t* offsets = opaque_edge_offsets();
    uint64_t count = 0;
    write_edges<0, 12>(edges, spans, count, offsets);
    if (count < 19) {
        if constexpr (!Spaces::eager_tail) {
            high |= Spaces::bits32(p + 96) << 32;
            edges[1] = high ^ (high << 1 | low >> 63);
        }
        write_edges<12, 16>(edges, spans, count, offsets);
    }
    spans.count = static_cast<unsigned>(count);
    return count >= 18 ? spans.next() : 0;
}

// Where the entry after the one split at p starts, from what a split returned
// (not 0): past the reach, the blanks after the ninth token are skipped, as
// the ninth number ends at a blank and so within the data.
inline const char* next_entry(const char* p, unsigned after, const token_spans& spans) {
    return after < split_reach ? p + after : skip_space(p + spans.end(8));
}

}  // namespace cuekit::detail
