#pragma once

namespace cuekit {

// One jittered real field of a drift entry: its value is centre + scale * jitter
// (or scale * jitter alone, for a field without a centre), printed as "%f" prints
// that double, where the jitter is jitter_of(draw).
//
// libm's cos is the slow part of forming the value. Where the centre is small, a
// polynomial close to cos gives a near value, less than 2e-13 from the exact
// one; whenever the near value lies clearly inside one six-decimal step (away
// from the rounding midpoints and from zero) both print the same digits, and
// those are written straight from the near value. Anywhere else the exact value
// is formed with libm's cos and printed by the common formatter.
class jittered_field {
public:
    jittered_field(double scale, double centre);  // centre + scale * jitter
    explicit jittered_field(double scale);        // scale * jitter

    // The near values of n draws, or NaN where the field has only the exact
    // value. One plain loop, which the compiler vectorizes.
    void near_values(const int* draws, double* near, int n) const;

    // Writes the field's text for the draw at p, given its near value; returns its end.
    char* write(char* p, int draw, double near) const;

    // The double the field prints, formed exactly as the plain expression forms it.
    double exact_value(int draw) const;

private:
    // Kept out of line: it is rarely taken.
    [[gnu::noinline]] char* write_exact(char* p, int draw) const;

    double scale_;
    double centre_;
    bool centred_;
    bool fast_;
};

}  // namespace cuekit
