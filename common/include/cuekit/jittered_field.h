#pragma once

#include <cstdint>

namespace cuekit {

// A polynomial close to jitter_of(draw): within near_jitter_error of it for
// every draw from 0 to 2147483647, at a fraction of the cost of libm's cos.
double near_jitter(int draw);
inline constexpr double near_jitter_error = 2e-13;

// What the fast path makes of a near value: its "%f" text as a sign, whole
// units and millionths, and whether the exact value is certain to print the
// same.
struct near_text {
    uint32_t units;
    uint32_t decimals;
    bool negative;
    bool certain;
};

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
        return text.certain ? write_near(p, text) : write_exact(p, exact_value(draw));
    }
    char* write(char* p, int draw, const near_text& text, double offset) const {
        return text.certain ? write_near(p, text) : write_exact(p, exact_value(draw, offset));
    }

    // The double the field prints, formed exactly as the plain expression forms it.
    double exact_value(int draw) const;
    double exact_value(int draw, double offset) const;

    // The fast path for one near value (the offset plus scale * near_jitter,
    // or the latter alone).
    near_text settle(double near) const;

    // Writes the text of a certain near text at p; returns its end.
    static char* write_near(char* p, const near_text& text);

private:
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
