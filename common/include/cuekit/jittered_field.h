#pragma once

namespace cuekit {

// A polynomial close to jitter_of(draw): within near_jitter_error of it for
// every draw from 0 to 2147483647, at a fraction of the cost of libm's cos.
double near_jitter(int draw);
inline constexpr double near_jitter_error = 2e-13;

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
    explicit jittered_field(double scale);      // scale * jitter
    jittered_field(double scale, double offset);  // offset + scale * jitter, the same offset on every line

    // scale * near_jitter(draw) for n draws: one plain loop, which the
    // compiler vectorizes.
    void near_terms(const int* draws, double* terms, int n) const;

    // Writes the field's text for the draw at p, given its near term; returns
    // its end. The first form takes the field's own offset (or none), the
    // second the offset of this line.
    char* write(char* p, int draw, double term) const;
    char* write(char* p, int draw, double term, double offset) const;

    // The double the field prints, formed exactly as the plain expression forms it.
    double exact_value(int draw) const;
    double exact_value(int draw, double offset) const;

    // The fast path of write: given near, the offset plus the near term (or
    // the near term alone), writes the text that every value the exact one can
    // be prints, and returns its end; nullptr, with nothing written, where
    // that text is not certain.
    char* write_certain(char* p, double near) const;

private:

    double scale_;
    double offset_;
    bool has_offset_;
    // What the exact value may differ from the near value by, in millionths,
    // beyond the part that grows with the value itself.
    double term_slack_;
};

}  // namespace cuekit
