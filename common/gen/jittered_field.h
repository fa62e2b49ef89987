#pragma once

// A jittered real field of a generated line: its text from a near value
// where that is certain, from libm's value elsewhere.

#include <cstdint>
#include <cstring>

#include "write/digits.h"
#include "write/six_decimals.h"

namespace cuekit {

namespace detail {

// The whole part of a near text, written inline where the lines are put
// together: below 100 both digits come from the pair table without a branch,
// one too many below 10, which the point then overwrites. Below 10^6 (the
// angles of long orbits) three digits a lookup and a store of four bytes,
// whose last the point overwrites.
inline char* put_near_units(char* p, uint32_t units) {
    if (units < 100) {
        bool one_digit = units < 10;
        std::memcpy(p, digit_pairs + 2 * units + one_digit, 2);
        return p + 2 - one_digit;
    }
    if (units < 1000) {
        uint32_t lead = leading_triples.text[units];
        std::memcpy(p, &lead, 4);
        return p + 3;
    }
    if (units < 1000000) {
        uint32_t high = units / 1000;
        uint32_t lead = leading_triples.text[high];
        std::memcpy(p, &lead, 4);
        p += lead >> 24;
        std::memcpy(p, &decimal_triples.text[units - high * 1000], 4);
        return p + 3;
    }
    return put_number(p, units);
}

}  // namespace detail

// A polynomial close to jitter_of(draw): within near_jitter_error of it for
// every draw from 0 to 2147483647, at a fraction of the cost of libm's cos.
double near_jitter(int draw);
inline constexpr double near_jitter_error = 2e-13;

// Blocks of near values (here and in the generators) are worked out by one
// loop compiled for each width, the widest the processor runs up to the
// kernels chosen for the reader (CUEKIT_KERNELS), asked at the first use. All
// give the same doubles; tests choose each in turn with use_near_width, which
// says false, and changes nothing, where the processor cannot run it.
enum class near_width { baseline, avx2, avx512 };
near_width active_near_width();
bool use_near_width(near_width width);

// What the fast path makes of a near value: its "%f" text as a sign, whole
// units (below 2^31) and millionths, and whether the exact value is certain
// to print the same. One 64-bit word, so that a block of them is worked out
// in vector lanes and stored a whole vector at a time: its low half holds the
// sign in its top bit and the units, its high half the millionths as their
// two groups of three digits (the first times 2^16, plus the second), or -1
// where the text is not certain. The groups are split in the vector lanes, so
// that writing a text takes only the lookups of its digit triples.
struct near_text {
    uint64_t bits;

    uint32_t sign_and_units() const { return static_cast<uint32_t>(bits); }
    int32_t decimals_if_certain() const { return static_cast<int32_t>(bits >> 32); }
    uint32_t units() const { return sign_and_units() & 0x7fffffff; }
    bool negative() const { return (sign_and_units() >> 31) != 0; }
    bool certain() const { return decimals_if_certain() >= 0; }
    // The first three decimals and the last three, each below 1000.
    uint32_t decimals_high() const { return static_cast<uint32_t>(bits >> 48); }
    uint32_t decimals_low() const { return static_cast<uint32_t>(bits >> 32) & 0xffff; }
};

// Whether all three near texts are certain, in one test where a line's
// three fields are written: only a text that is not certain has the top bit.
inline bool all_certain(const near_text& a, const near_text& b, const near_text& c) {
    return static_cast<int64_t>(a.bits | b.bits | c.bits) >= 0;
}

// One jittered real field of a generated entry: its value is
// offset + scale * jitter (or scale * jitter alone, for a field without an
// offset), printed as "%f" prints that double, where the jitter is
// jitter_of(draw). The offset is either fixed for the field or given with
// each line.
//
// libm's cos is the slow part of forming the value. The near jitter gives a
// near value instead, and a bound on how far the exact value can lie from it.
// Wherever no value within that bound prints other digits (it is clearly away
// from every midpoint between two six-decimal texts, and from zero) those
// digits are written straight from the near value. Anywhere else the exact
// value is formed with libm's cos and printed by the common formatter.
class jittered_field {
public:
    explicit jittered_field(double scale);        // scale * jitter
    jittered_field(double scale, double offset);  // offset + scale * jitter, the same offset on every line

    // The near texts of n draws, with the field's own offset (or none), or
    // with one offset per draw. A block at a time: the near values in one
    // vectorized loop, then their texts in a loop without branches.
    void near_texts(const int* draws, near_text* texts, int n) const;
    void near_texts(const int* draws, const double* offsets, near_text* texts, int n) const;

    // Writes the field's text for the draw at p, given its near text (and the
    // line's offset, where the near text was made with one); returns its end.
    char* write(char* p, int draw, const near_text& text) const {
        return text.certain() ? write_near(p, text) : write_exact(p, exact_value(draw));
    }
    char* write(char* p, int draw, const near_text& text, double offset) const {
        return text.certain() ? write_near(p, text) : write_exact(p, exact_value(draw, offset));
    }

    // Whether every value of the field is positive with one whole digit,
    // rounding included: offset - |scale| above 0 and offset + |scale| below
    // 9, each by far more than the jitter's rounding.
    bool one_positive_digit() const;

    // write() for a field where one_positive_digit() holds: the sign and the
    // whole part's length need no test.
    char* write_one_positive_digit(char* p, int draw, const near_text& text) const {
        if (!text.certain()) [[unlikely]]
            return write_exact(p, exact_value(draw));
        return write_near_one_positive_digit(p, text);
    }

    // The text of a certain near text of a field where one_positive_digit()
    // holds: one word.
    static char* write_near_one_positive_digit(char* p, const near_text& text) {
        uint64_t word = digit_point_decimals(text.units(), text);
        std::memcpy(p, &word, 8);
        return p + 8;
    }

    // Whether every value of the field has one whole digit, rounding
    // included: |offset| + |scale| below 9, by far more than the jitter's
    // rounding (a field without an offset where |scale| is below 9).
    bool one_digit() const;

    // The text of a certain near text of a field where one_digit() holds:
    // the sign, then one word.
    static char* write_near_one_digit(char* p, const near_text& text) {
        *p = '-';
        p += text.negative() ? 1 : 0;
        return write_near_one_positive_digit(p, text);
    }

    // The double the field prints, formed exactly as the plain expression forms it.
    double exact_value(int draw) const;
    double exact_value(int draw, double offset) const;

    // The fast path for one near value (the offset plus scale * near_jitter,
    // or the latter alone).
    near_text settle(double near) const;

    // Writes the text of a certain near text at p; returns its end. Eight
    // bytes past the text may be stored over.
    static char* write_near(char* p, const near_text& text) {
        *p = '-';
        p += text.negative() ? 1 : 0;
        uint32_t units = text.units();
        if (units < 10) {
            // The most common whole part, one digit: the whole text is one word.
            uint64_t word = digit_point_decimals(units, text);
            std::memcpy(p, &word, 8);
            return p + 8;
        }
        uint64_t decimals = (detail::placed_triples.high[text.decimals_high()] |
                             detail::placed_triples.low[text.decimals_low()]) >> 8;
        if (units - 1000 < 999000) {
            // Four to six digits, the whole part of the angles of long orbits,
            // tested first: two triples.
            uint32_t high = units / 1000;
            uint32_t lead = detail::leading_triples.text[high];
            std::memcpy(p, &lead, 4);
            p += lead >> 24;
            std::memcpy(p, &detail::decimal_triples.text[units - high * 1000], 4);
            std::memcpy(p + 3, &decimals, 8);
            return p + 10;
        }
        p = detail::put_near_units(p, units);
        std::memcpy(p, &decimals, 8);
        return p + 7;
    }

private:
    // The whole part's last digit (0 to 9), the point and the six decimals of
    // a certain near text as one word, from its decimals' two triples placed
    // in their bytes (detail::placed_triples).
    static uint64_t digit_point_decimals(uint32_t digit, const near_text& text) {
        return ('0' + digit) | detail::placed_triples.high[text.decimals_high()] |
               detail::placed_triples.low[text.decimals_low()];
    }

    // Kept out of line: it is rarely taken.
    [[gnu::noinline]] static char* write_exact(char* p, double value);

    double scale_;
    double offset_;
    bool has_offset_;
    // What the exact value may differ from the near value by, in millionths,
    // beyond the part that grows with the value itself.
    double term_slack_;
};

}  // namespace cuekit
