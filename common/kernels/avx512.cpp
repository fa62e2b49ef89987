// The AVX-512 kernels (AVX-512BW, VL, VBMI, VBMI2, VPOPCNTDQ, CD and GFNI, with
// BMI1, BMI2 and POPCNT): the run matcher classifies eight blocks by a table
// lookup and a bit transpose into lanes, a block to a lane, applies the rules
// to the eight at once, and judges eight lines at once, their kinds and times
// included; the token split packs the edges of 128 bytes by a byte compress;
// the line count counts masks. The line matcher is the AVX2 one, and so is the
// conversion of the numbers, compiled for AVX-512VL in entry_numbers_avx2.cpp.
// Only this file is
// compiled for AVX-512, function by function; dispatch.cpp hands it out only
// where the processor has it all.

// apply_line_rules (canonical_run.h) and lane_shift have no target of their
// own and are always inlined here into functions compiled for AVX-512; their
// vector values never cross a call, so the warning that passing them would
// change the ABI does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "kernels/avx2.h"
#include "kernels/dispatch.h"
#include "kernels/token_split_avx2.h"
#include "read/canonical_line.h"
#include "read/canonical_run.h"
#include "read/numbers/entry_numbers.h"
#include "read/token_split.h"

namespace cuekit::detail {

namespace {

// Eight blocks' bits (or eight numbers), a block to a lane, with the operators
// of the compilers' vector extensions. Where an intrinsic is needed it is the
// zero-masked form with all lanes kept: the plain forms trip a false
// uninitialised-use warning in some compilers' headers.
typedef uint64_t lanes __attribute__((vector_size(64)));


__attribute__((target("avx512bw"))) inline void store_lanes(uint64_t* p, lanes v) { std::memcpy(p, &v, sizeof v); }

// Bits of `now` moved k places towards the end of the text: the top k bits of
// each block before come in below, for the first lane those of the last lane
// of `before`. In the compilers' vector extensions alone, so that
// apply_line_rules, which has no target of its own, can call it; both are
// inlined into derive_eight.
struct lane_shift {
    template <int k>
    [[gnu::always_inline]] static lanes after(lanes now, lanes before) {
        lanes previous = __builtin_shufflevector(before, now, 7, 8, 9, 10, 11, 12, 13, 14);
        return now << k | previous >> (64 - k);
    }
};

// The bits the rules look back at, for eight blocks side by side: those of
// the last group's blocks, of which lane_shift takes the last lane. Kept as
// vectors from group to group, rather than one block's words, they cost no
// moves out of lanes and back. At the start of a run, as block_history: a
// line has just ended.
struct lane_history {
    lanes separator = lanes{0, 0, 0, 0, 0, 0, 0, uint64_t{1} << 63};
    lanes digit = {}, minus = {}, point = {}, first_zero = {}, minus_zero = {}, run2 = {}, run4 = {}, run6 = {},
          point_near2 = {}, point_near4 = {};
};

// The classes of the bytes below 64 (all that the grammar names are), a bit
// each in the order derive_eight takes them: space, line feed, digit, minus,
// point, zero.
struct class_table {
    alignas(64) uint8_t bits[64];
    constexpr class_table() : bits{} {
        auto at = [this](char c) -> uint8_t& { return bits[static_cast<unsigned char>(c)]; };
        at(' ') = 1;
        at('\n') = 2;
        for (char c = '0'; c <= '9'; ++c) at(c) = 4;
        at('0') |= 32;
        at('-') = 8;
        at('.') = 16;
    }
};
inline constexpr class_table byte_class_bits;

// Byte 8b + q of a block's vector from byte 8q + b: the eight masks of a
// class, one a qword, side by side.
struct class_order {
    alignas(64) uint8_t index[64];
    constexpr class_order() : index{} {
        for (int b = 0; b < 8; ++b) {
            for (int q = 0; q < 8; ++q) index[8 * b + q] = static_cast<uint8_t>(8 * q + b);
        }
    }
};
inline constexpr class_order by_class;

// derive_block for eight blocks at once: the same rules (apply_line_rules),
// with the block before each lane's in the lane below. The classes of each
// block's bytes come from a table lookup, as one bit each of a byte; the bit
// matrix product of GFNI then gathers, for each eight bytes, each class's bits
// into one byte (bit 7 - j from byte j), a byte permute lines up each class's
// eight bytes into one word, and a transpose of the eight blocks' words puts
// each class in a vector of its own, a block to a lane. No mask goes through
// a general register: moving 48 of them into lanes one by one took longer
// than all the rules.
__attribute__((target("avx512bw,avx512vbmi,gfni"))) inline void derive_eight(const char* p, std::size_t count,
                                                                           lane_history& h, derived_blocks& d,
                                                                           std::size_t first) {
    const __m512i table = _mm512_load_si512(byte_class_bits.bits);
    const __m512i order = _mm512_load_si512(by_class.index);
    // Byte j of each word 1 << j: as the vector of the bit matrix product it
    // picks bit j of the matrix's bytes, and as its matrix it reverses the bits.
    const __m512i bit_j = _mm512_set1_epi64(0x8040201008040201);
    __m512i rows[8];
    for (std::size_t i = 0; i < 8; ++i) {
        // The last group of a run may be short: the lanes past it are left
        // empty (no class), and no line reaches them.
        __m512i b = _mm512_maskz_loadu_epi8(i < count ? ~__mmask64{0} : 0, p + 64 * (first + i));
        __m512i bits = _mm512_maskz_permutexvar_epi8(_mm512_testn_epi8_mask(b, _mm512_set1_epi8(char(0xC0))), b, table);
        rows[i] = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order, _mm512_gf2p8affine_epi64_epi8(bit_j, bits, 0));
    }
    // Rows (blocks) and words (classes) transposed, in three rounds of pairs.
    auto pick = [](__m512i a, __m512i b, long long i0, long long i1, long long i2, long long i3, long long i4,
                   long long i5, long long i6, long long i7) __attribute__((target("avx512f"))) {
        return _mm512_permutex2var_epi64(a, _mm512_set_epi64(i7, i6, i5, i4, i3, i2, i1, i0), b);
    };
    __m512i pairs[8], quads[8], classes[6];
    for (int j = 0; j < 4; ++j) {
        pairs[2 * j] = pick(rows[2 * j], rows[2 * j + 1], 0, 8, 2, 10, 4, 12, 6, 14);      // words 0, 2, 4, 6
        pairs[2 * j + 1] = pick(rows[2 * j], rows[2 * j + 1], 1, 9, 3, 11, 5, 13, 7, 15);  // words 1, 3, 5, 7
    }
    for (int j = 0; j < 2; ++j) {
        for (int odd = 0; odd < 2; ++odd) {
            __m512i a = pairs[4 * j + odd], b = pairs[4 * j + 2 + odd];
            quads[4 * j + 2 * odd] = pick(a, b, 0, 1, 8, 9, 4, 5, 12, 13);      // words odd, 4 + odd
            quads[4 * j + 2 * odd + 1] = pick(a, b, 2, 3, 10, 11, 6, 7, 14, 15);  // words 2 + odd, 6 + odd
        }
    }
    // quads[4 * half + k]: rows 4 * half to 4 * half + 3 of words k and 4 + k
    // for k = 0, 2 (the even pair), 1, 3 (the odd pair) in that order.
    static constexpr int quad_of_word[4] = {0, 2, 1, 3};
    for (int w = 0; w < 6; ++w) {
        int k = quad_of_word[w & 3];
        __m512i t = w < 4 ? pick(quads[k], quads[4 + k], 0, 1, 2, 3, 8, 9, 10, 11)
                          : pick(quads[k], quads[4 + k], 4, 5, 6, 7, 12, 13, 14, 15);
        classes[w] = _mm512_gf2p8affine_epi64_epi8(t, bit_j, 0);  // the bits back in the text's order
    }
    lanes space = reinterpret_cast<lanes>(classes[0]), newline = reinterpret_cast<lanes>(classes[1]);
    lanes digit = reinterpret_cast<lanes>(classes[2]), minus = reinterpret_cast<lanes>(classes[3]);
    lanes point = reinterpret_cast<lanes>(classes[4]), zero = reinterpret_cast<lanes>(classes[5]);
    lanes real_end, bad, run10;
    apply_line_rules<lanes, lane_shift>(space, newline, digit, minus, point, zero, h, real_end, bad, run10);
    store_lanes(d.space + first, space);
    store_lanes(d.newline + first, newline);
    store_lanes(d.real_end + first, real_end);
    store_lanes(d.bad + first, bad);
    store_lanes(d.long_run + first, run10);
    store_lanes(d.attention + first, bad | run10);
}

// The values of eight integer fields of at most eight bytes each (a sign
// included), their first eight bytes in `text` and their lengths in `size`: as
// in kind_and_time_avx2, the digits are moved to the top of their lane and
// summed in pairs, fours and eights. A longer field's lane comes out wrong (the
// caller converts it anew), but its shift stays within the lane.
__attribute__((target("avx512bw"))) inline lanes eight_field_values(lanes text, lanes size) {
    lanes negative = (text & 0xFF) == '-';  // all ones or zero
    text >>= negative & 8;
    size += negative;  // the digits without the sign
    lanes digits = (text << (((8 - size) * 8) & 63)) & 0x0F0F0F0F0F0F0F0F;
    __m512i pairs = _mm512_maddubs_epi16(reinterpret_cast<__m512i>(digits), _mm512_set1_epi16(0x010A));
    __m512i fours = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00010064));
    lanes eights = reinterpret_cast<lanes>(_mm512_maskz_mul_epu32(0xFF, fours, _mm512_set1_epi64(10000))) +
                   (reinterpret_cast<lanes>(fours) >> 32);
    return (eights ^ negative) - negative;
}

// Where the five fields of eight records (kind, time, time_begin, time_end,
// end, 40 words in all) take their words from, in three stores of 16, 16 and 8
// words: from kinds and times side by side (0 to 15) or the time bounds side
// by side (16 to 31), and the ends' words where `from_ends` is set.
struct record_layout {
    alignas(64) uint32_t from_fields[3][16];
    alignas(64) uint32_t from_end[3][16];
    uint16_t from_ends[3];
    constexpr record_layout() : from_fields{}, from_end{}, from_ends{} {
        for (unsigned j = 0; j < 40; ++j) {
            unsigned line = j / 5, field = j % 5;
            uint32_t& fields = from_fields[j / 16][j % 16];
            fields = field == 0 ? line : field == 1 ? 8 + line : field == 2 ? 16 + line : 24 + line;
            from_end[j / 16][j % 16] = line;
            if (field == 4) from_ends[j / 16] = static_cast<uint16_t>(from_ends[j / 16] | 1u << (j % 16));
        }
    }
};
inline constexpr record_layout records;
static_assert(sizeof(canonical_run::line) == 20, "records of five 32-bit fields");

// The masks of `x` for the block of each line's start (at) and of its line
// feed (bt), the blocks numbered from `first`, the start of the first line's
// group: that group and the next are all that eight lines of at most 64 bytes
// can reach. The next is read only if it has been derived.
struct block_rows {
    std::size_t first;
    bool next;
    __attribute__((target("avx512bw"))) void of(const uint64_t* x, __m512i at, __m512i bt, __m512i& from_a,
                                                __m512i& from_b) const {
        __m512i l = _mm512_load_si512(x + first);
        __m512i h = _mm512_maskz_load_epi64(next ? 0xFF : 0, x + first + 8);
        from_a = _mm512_permutex2var_epi64(l, at, h);
        from_b = _mm512_permutex2var_epi64(l, bt, h);
    }
};

// With AVX-512BW each class of all 64 bytes is one compare into a mask, and
// the rules are applied to eight blocks at once.
struct avx512_classes {
    static constexpr std::size_t group = 8;
    // Every group eight blocks from a multiple of eight, so that the lines'
    // masks can be read as the derive stored them (a load of words that two
    // stores wrote waits for both to reach the cache).
    static constexpr std::size_t first_group = 8;
    static constexpr std::size_t lines_at_once = 8;
    using history = lane_history;
    __attribute__((target("avx512bw,avx512vbmi,gfni,bmi,bmi2,popcnt"))) static void derive(const char* p, std::size_t first,
                                                                         std::size_t count, lane_history& h,
                                                                         derived_blocks& d) {
        derive_eight(p, count, h, d, first);
    }
    // The line feeds of a group's eight blocks at once, where none holds more
    // than two (canonical lines are at least 39 bytes): the first two of
    // each block, interleaved, then packed by a compress to those there are.
    // The lanes past a short group are empty.
    __attribute__((target("avx512bw,avx512cd,avx512vpopcntdq,bmi,bmi2,popcnt"))) static void list_line_feeds(
        const derived_blocks& d, std::size_t first, std::size_t count, uint32_t* ends, std::size_t& listed) {
        __m512i newline = _mm512_load_si512(d.newline + first);
        __m512i counts = _mm512_maskz_popcnt_epi64(0xFF, newline);
        if (_mm512_cmpgt_epu64_mask(counts, _mm512_set1_epi64(2)) != 0) {
            list_line_feeds_one_by_one(d, first, count, ends, listed);
            return;
        }
        auto lowest = [](lanes x) __attribute__((target("avx512cd"))) {
            return 63 - reinterpret_cast<lanes>(_mm512_maskz_lzcnt_epi64(0xFF, reinterpret_cast<__m512i>(x & (0 - x))));
        };
        lanes nl = reinterpret_cast<lanes>(newline);
        lanes base = lanes{0, 64, 128, 192, 256, 320, 384, 448} + 64 * first;
        auto words = [](lanes x) __attribute__((target("avx512bw"))) {
            return _mm512_castsi256_si512(_mm512_maskz_cvtepi64_epi32(0xFF, reinterpret_cast<__m512i>(x)));
        };
        __m512i both = _mm512_permutex2var_epi32(
            words(base + lowest(nl)),
            _mm512_set_epi32(23, 7, 22, 6, 21, 5, 20, 4, 19, 3, 18, 2, 17, 1, 16, 0),
            words(base + lowest(nl & (nl - 1))));
        unsigned one = _mm512_test_epi64_mask(newline, newline);
        unsigned two = _mm512_cmpeq_epi64_mask(counts, _mm512_set1_epi64(2));
        __mmask16 present = static_cast<__mmask16>(_pdep_u32(one, 0x5555) | _pdep_u32(two, 0xAAAA));
        _mm512_storeu_si512(ends + listed, _mm512_maskz_compress_epi32(present, both));
        listed += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(present)));
    }
    // As match_lines_with's loop does for one line, for eight side by side:
    // their windows of 64 bits from the lines' starts, then the same tests;
    // any line that the loop would look at more closely (attention) sends all
    // eight back to it.
    __attribute__((target("avx512bw,avx512cd,avx512vpopcntdq,bmi,bmi2,popcnt"))) static bool match_lines(
        const char* p, const derived_blocks& d, std::size_t derived, const uint32_t* ends, uint32_t at,
        canonical_run::line* lines) {
        lanes none = {};
        lanes last = reinterpret_cast<lanes>(
            _mm512_maskz_cvtepu32_epi64(0xFF, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ends))));
        lanes end = last + 1;
        // Each line starts after the line feed before it, the first at `at`.
        lanes begin = __builtin_shufflevector(none + at, end, 7, 8, 9, 10, 11, 12, 13, 14);
        lanes length = last - begin;
        if (_mm512_cmpgt_epu64_mask(reinterpret_cast<__m512i>(length), _mm512_set1_epi64(63)) != 0) {
            return false;  // longer than 64 bytes
        }
        block_rows rows;
        rows.first = at >> 6 & ~std::size_t{7};  // the first line's group
        rows.next = rows.first + 8 < derived;
        __m512i a = reinterpret_cast<__m512i>((begin >> 6) - rows.first);
        __m512i b = reinterpret_cast<__m512i>((last >> 6) - rows.first);
        __m512i attention_a, attention_b;
        rows.of(d.attention, a, b, attention_a, attention_b);
        __m512i attention = _mm512_or_si512(attention_a, attention_b);
        if (_mm512_test_epi64_mask(attention, attention) != 0) return false;
        lanes s = begin & 63;
        auto window = [s](__m512i low, __m512i high) __attribute__((target("avx512bw"))) {
            return reinterpret_cast<lanes>(low) >> s | (reinterpret_cast<lanes>(high) << 1) << (63 - s);
        };
        lanes line = ((lanes{} + 2) << length) - 1;
        __m512i space_a, space_b, real_a, real_b;
        rows.of(d.space, a, b, space_a, space_b);
        rows.of(d.real_end, a, b, real_a, real_b);
        lanes spaces = window(space_a, space_b) & line;
        lanes real_ends = window(real_a, real_b) & line;
        // eight_spaces_then_reals_by_count, lane by lane.
        auto count = [](lanes x) __attribute__((target("avx512vpopcntdq"))) {
            return _mm512_maskz_popcnt_epi64(0xFF, reinterpret_cast<__m512i>(x));
        };
        __mmask8 simple = _mm512_cmpeq_epi64_mask(count(spaces), _mm512_set1_epi64(8)) &
                          _mm512_cmpeq_epi64_mask(count(real_ends), _mm512_set1_epi64(3)) &
                          _mm512_cmplt_epu64_mask(reinterpret_cast<__m512i>(spaces ^ real_ends),
                                                  reinterpret_cast<__m512i>(real_ends & (0 - real_ends)));
        if (simple != 0xFF) return false;
        // The first two spaces end the kind and the time: the lowest set bit
        // of x is at 63 - (the leading zeros of x & -x).
        auto lowest = [](lanes x) __attribute__((target("avx512cd"))) {
            return 63 - reinterpret_cast<lanes>(_mm512_maskz_lzcnt_epi64(0xFF, reinterpret_cast<__m512i>(x & (0 - x))));
        };
        lanes kind_end = lowest(spaces);
        lanes time_end = lowest(spaces & (spaces - 1));
        lanes time_begin = begin + kind_end + 1;
        lanes time_length = time_end - kind_end - 1;
        // The first eight bytes of each line, read from where the line feed
        // before it says (taking the lanes out of `begin` costs more). Kind,
        // space and time mostly fit in them; where they do not, the times'
        // bytes are read as well.
        lanes kind_text = {};
        for (int i = 0; i < 8; ++i) kind_text[i] = load_word(p + (i == 0 ? at : ends[i - 1] + 1));
        lanes time_text = kind_text >> ((kind_end + 1) * 8 & 63);
        if (_mm512_cmpgt_epu64_mask(reinterpret_cast<__m512i>(time_end), _mm512_set1_epi64(8)) != 0) {
            for (int i = 0; i < 8; ++i) time_text[i] = load_word(p + time_begin[i]);
        }
        time_end += begin;
        lanes kinds = eight_field_values(kind_text, kind_end);
        lanes times = eight_field_values(time_text, time_length);
        // The records, five words each, from the fields' words side by side.
        auto words = [](lanes x) __attribute__((target("avx512bw"))) {
            return _mm512_maskz_cvtepi64_epi32(0xFF, reinterpret_cast<__m512i>(x));
        };
        __m512i values = _mm512_maskz_inserti64x4(0xFF, _mm512_castsi256_si512(words(kinds)), words(times), 1);
        __m512i bounds = _mm512_maskz_inserti64x4(0xFF, _mm512_castsi256_si512(words(time_begin)), words(time_end), 1);
        __m512i ends_of = _mm512_castsi256_si512(words(end));
        char* out = reinterpret_cast<char*>(lines);
        for (int k = 0; k < 3; ++k) {
            __m512i record_words = _mm512_maskz_permutex2var_epi32(0xFFFF, values,
                                                                   _mm512_load_si512(records.from_fields[k]), bounds);
            record_words = _mm512_mask_permutexvar_epi32(record_words, records.from_ends[k],
                                                         _mm512_load_si512(records.from_end[k]), ends_of);
            _mm512_mask_storeu_epi32(out + 64 * k, k < 2 ? 0xFFFF : 0x00FF, record_words);  // 16, 16 and 8 words
        }
        // Fields beyond the lanes' eight bytes, converted anew.
        __mmask8 wide = _mm512_cmpgt_epu64_mask(reinterpret_cast<__m512i>(kind_end), _mm512_set1_epi64(8)) |
                        _mm512_cmpgt_epu64_mask(reinterpret_cast<__m512i>(time_length), _mm512_set1_epi64(8));
        for (unsigned left = wide; left != 0; left &= left - 1) {
            unsigned i = static_cast<unsigned>(std::countr_zero(left));
            canonical_run::line& record = lines[i];
            record.kind = field_value(p + begin[i], static_cast<unsigned>(kind_end[i]));
            record.time = field_value(p + record.time_begin, record.time_end - record.time_begin);
        }
        return true;
    }
    __attribute__((target("popcnt"))) static bool eight_spaces_then_reals(uint64_t spaces, uint64_t real_ends) {
        return eight_spaces_then_reals_by_count(spaces, real_ends);
    }
    __attribute__((target("avx2"))) static void kind_and_time(const char* k, unsigned k_length, const char* t,
                                                              unsigned t_length, int32_t& kind, int32_t& time) {
        kind_and_time_avx2(k, k_length, t, t_length, kind, time);
    }
};

// The target names all that the classes' functions need, so that they are
// inlined here.
__attribute__((target("avx512bw,avx512vbmi,gfni,avx512cd,avx512vpopcntdq,bmi,bmi2,popcnt"))) std::size_t match_run_avx512(
    const char* p, const char* end, canonical_run::line* lines, std::size_t capacity) {
    derived_blocks d;
    return match_lines_with<avx512_classes>(p, end, lines, capacity, d);
}

// The white space of 64 bytes, by the table of token_split_avx2.h.
__attribute__((target("avx512bw"))) inline uint64_t space_bits_avx512(const char* p, __m512i table) {
    __m512i b = _mm512_loadu_si512(p);
    return _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(table, b), b);
}

alignas(64) constexpr unsigned char byte_positions[split_reach] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,
    22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,
    44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,
    66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,
    88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
    110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127};

// The edges of the first 64 bytes are packed to the front of spans.edges and
// those of the next 64 right after them, overwriting what lies past the
// first: no branch on how many there are. The second block ends by byte 128
// of spans.edges, within its size. The 19th edge, the next start, is the
// lowest set bit left after a bit deposit of bit 18 (or of the bits still
// wanted) into the edge mask that holds it.
__attribute__((target("avx512bw,avx512vbmi2,popcnt,bmi,bmi2"))) unsigned split_tokens_avx512(const char* p,
                                                                                            token_spans& spans) {
    const __m512i table = _mm512_load_si512(space_table.bytes);
    uint64_t low = space_bits_avx512(p, table), high = space_bits_avx512(p + 64, table);
    uint64_t low_edges = low ^ (low << 1 | 1), high_edges = high ^ (high << 1 | low >> 63);
    __m512i first = _mm512_maskz_compress_epi8(low_edges, _mm512_load_si512(byte_positions));
    __m512i second = _mm512_maskz_compress_epi8(high_edges, _mm512_load_si512(byte_positions + 64));
    unsigned first_count = static_cast<unsigned>(std::popcount(low_edges));
    _mm512_storeu_si512(spans.edges, first);
    _mm512_storeu_si512(spans.edges + first_count, second);
    unsigned count = first_count + static_cast<unsigned>(std::popcount(high_edges));
    spans.count = count;
    // Both picks are made, with no branch on which holds the edge (for untidy
    // text either may). A pick in the first 64 bytes is below 64 and below
    // any in the second; none there gives 64, moved up past them all (to
    // 192), so that the lower pick wins. The second pick means something only
    // where the first 64 bytes hold at most 18 edges; none there gives 64 +
    // 64, the reach.
    unsigned first_pick = static_cast<unsigned>(std::countr_zero(_pdep_u64(uint64_t{1} << 18, low_edges)));
    unsigned second_pick =
        64 + static_cast<unsigned>(std::countr_zero(_pdep_u64(uint64_t{1} << ((18 - first_count) & 63), high_edges)));
    unsigned next = std::min(first_pick | (first_pick & 64) << 1, second_pick);
    return count >= 18 ? next : 0;
}

// A mask of the line feeds of 64 bytes, counted; the last few bytes by a
// masked load, which reads nothing past end.
__attribute__((target("avx512bw,popcnt,bmi2"))) std::uint64_t count_newlines_avx512(const char* p, const char* end) {
    std::uint64_t n = 0;
    const __m512i newline = _mm512_set1_epi8('\n');
    for (; end - p >= 128; p += 128) {
        uint64_t a = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), newline);
        uint64_t b = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + 64), newline);
        n += static_cast<std::uint64_t>(__builtin_popcountll(a)) + static_cast<std::uint64_t>(__builtin_popcountll(b));
    }
    for (; end - p >= 64; p += 64) {
        n += static_cast<std::uint64_t>(__builtin_popcountll(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), newline)));
    }
    if (p != end) {
        __mmask64 present = _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(end - p));
        __m512i b = _mm512_maskz_loadu_epi8(present, p);
        n += static_cast<std::uint64_t>(__builtin_popcountll(_mm512_mask_cmpeq_epi8_mask(present, b, newline)));
    }
    return n;
}

// The split, then the vector conversion of the AVX2 kernels, with AVX-512VL's registers.
const char* split_and_convert_avx512(const char* p, token_spans& spans, script_entry& e) {
    unsigned after = split_tokens_avx512(p, spans);
    if (after == 0 || !convert_entry_numbers_avx512vl(p, spans, e)) return nullptr;
    return next_entry(p, after, spans);
}

}  // namespace

const kernel_set avx512_kernels = {
    "avx512", kernel_level::avx512, match_line_avx2, match_run_avx512, split_tokens_avx512, split_and_convert_avx512,
    true, count_newlines_avx512,
};

}  // namespace cuekit::detail
