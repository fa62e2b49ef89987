#pragma once

// The generators' one loop: lines are made a block at a time, so that the
// reals of many lines are worked out in one loop each (the draws, then the
// near texts of each jittered field), then written one line after another
// into room reserved for the whole block.

#include <cstddef>

#include "cuekit/output_stream.h"
#include "gen/jittered_field.h"
#include "gen/rand_draws.h"

namespace cuekit {

inline constexpr int block_lines = 64;
static_assert(block_lines % 8 == 0, "blocks are worked out in whole vectors");

// The three jittered fields of a generated line.
struct jittered_fields {
    jittered_field zy, zx, angle;
};

// The draws of a block's lines and the near texts of their jitters. Every
// line draws four values, for zy, zx, angle and kind, in that order.
struct line_block {
    int zy[block_lines], zx[block_lines], angle[block_lines], kind[block_lines];
    near_text zy_text[block_lines], zx_text[block_lines], angle_text[block_lines];
};

// Writes a generator's lines to out, a block at a time, until the lines end
// or out has failed. Lines is a type with
//     static constexpr std::size_t max_line;  // the most bytes a line takes
//     int next_block();  // the count of the next block's lines, at most block_lines; 0 ends the run
//     const double* angle_offsets() const;  // the block's offset of angle for each line (block_lines
//                                           // of them, all defined), or nullptr where the field's
//                                           // own offset holds
//     char* write_block(char* p, const line_block& block, int count);  // the block's lines at p,
//                                                                      // in order; returns their end
// The lines are written in order, so write_block may keep state from one block to the next.
template <class Lines>
void write_line_blocks(output_stream& out, const jittered_fields& fields, Lines& lines) {
    rand_draws draws;
    line_block block{};
    while (!out.failed()) {
        int count = lines.next_block();
        if (count == 0) return;
        int drawn[4 * block_lines];
        draws.fill(drawn, 4 * count);
        for (int i = 0; i < count; ++i) {
            block.zy[i] = drawn[4 * i];
            block.zx[i] = drawn[4 * i + 1];
            block.angle[i] = drawn[4 * i + 2];
            block.kind[i] = drawn[4 * i + 3];
        }
        // The near texts of whole vectors, past the lines up to a multiple
        // of 8 (the draws there left from before, or zero), so that their
        // loops end without a scalar remainder.
        int lanes = (count + 7) & ~7;
        fields.zy.near_texts(block.zy, block.zy_text, lanes);
        fields.zx.near_texts(block.zx, block.zx_text, lanes);
        if (const double* offsets = lines.angle_offsets()) {
            fields.angle.near_texts(block.angle, offsets, block.angle_text, lanes);
        } else {
            fields.angle.near_texts(block.angle, block.angle_text, lanes);
        }
        char* p = out.reserve(block_lines * Lines::max_line);
        out.commit(lines.write_block(p, block, count));
    }
}

}  // namespace cuekit
