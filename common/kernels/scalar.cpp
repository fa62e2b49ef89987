// The scalar kernels: the plain ways, with no vector instruction, that the
// vector kernels are held to. The canonical line is matched a number at a
// time, a run line after line; the white space of the split and the line
// feeds are found a word at a time; the numbers go by the word scans.

#include <cstdint>

#include "kernels/dispatch.h"
#include "read/canonical_line.h"
#include "read/newline_count.h"
#include "read/numbers/entry_numbers.h"
#include "read/numbers/word_scan.h"
#include "read/token_split.h"

namespace cuekit::detail {

namespace {

// The canonical lines of a run one after another, each by the line matcher,
// up to the first that is not canonical, is longer than 64 bytes (which the
// vector matchers leave to the line matcher) or does not end before `end`.
std::size_t match_run_by_lines(const char* p, const char* end, canonical_run::line* lines, std::size_t capacity) {
    if (capacity > canonical_run::capacity) capacity = canonical_run::capacity;
    std::size_t n = 0;
    const char* at = p;
    canonical_fields where;
    while (n < capacity && at < end && match_canonical_line_scalar(at, where) && where.end <= end &&
           where.end - at <= 64) {
        auto offset = [p](const char* q) { return static_cast<std::uint32_t>(q - p); };
        lines[n++] = {where.kind, where.time, offset(where.time_begin), offset(where.time_end), offset(where.end)};
        at = where.end;
    }
    return n;
}

// The white space among the 8 bytes of w, a bit a byte: the high bits that
// space_bytes leaves, gathered into the low byte by one multiplication.
inline uint64_t space_bits_of_word(uint64_t w) { return (space_bytes(w) * 0x2040810204081) >> 56; }

struct word_spaces {
    static constexpr bool eager_tail = false;
    static uint64_t bits32(const char* p) {
        uint64_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= space_bits_of_word(load_word(p + 8 * i)) << (8 * i);
        return bits;
    }
    static uint64_t bits64(const char* p) { return bits32(p) | bits32(p + 32) << 32; }
};

unsigned split_tokens_by_words(const char* p, token_spans& spans) { return split_tokens_with<word_spaces>(p, spans); }

const char* split_and_convert_by_words(const char* p, token_spans& spans, script_entry& e) {
    return split_then_convert_by_words<split_tokens_by_words>(p, spans, e);
}

}  // namespace

const kernel_set scalar_kernels = {
    "scalar", kernel_level::scalar, match_canonical_line_scalar, match_run_by_lines, split_tokens_by_words,
    split_and_convert_by_words, false, count_newlines_by_words,
};

}  // namespace cuekit::detail
