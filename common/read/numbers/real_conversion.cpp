// The slow ways of the real conversion: strtod on a short text rebuilt from a
// real's parts, decimal and hexadecimal.

#include "read/numbers/real_conversion.h"

#include <cstdlib>

namespace cuekit::detail {

namespace {

// With at most 820 significant digits (or 17 hexadecimal ones) an exponent
// beyond this bound gives zero or infinity whatever the digits, so clamping
// keeps the text short without changing its value.
constexpr int64_t exponent_clamp = 100000;

int64_t clamp_exponent(int64_t e) { return e < -exponent_clamp ? -exponent_clamp : e > exponent_clamp ? exponent_clamp : e; }

char* put_unsigned(char* p, uint64_t v, unsigned base) {
    char reversed[24];
    int n = 0;
    do {
        reversed[n++] = "0123456789abcdef"[v % base];
        v /= base;
    } while (v != 0);
    while (n > 0) *p++ = reversed[--n];
    return p;
}

char* put_exponent(char* p, char letter, int64_t e) {
    *p++ = letter;
    if (e < 0) {
        *p++ = '-';
        e = -e;
    }
    return put_unsigned(p, static_cast<uint64_t>(e), 10);
}

}  // namespace

double decimal_value_slow(const real_text& text, const real_digits& digits) {
    // The kept digits as one integer, a sticky 1 standing for any nonzero digit
    // dropped after them, and the power of ten that scales that integer.
    char buffer[19 + real_digits::capacity + 1 + 24 + 1];
    char* p = put_unsigned(buffer, text.mantissa, 10);
    int64_t kept = text.significant < 19 ? text.significant : 19;
    int64_t extra = text.significant - kept;
    if (extra > real_digits::capacity) extra = real_digits::capacity;
    for (int64_t i = 0; i < extra; ++i) *p++ = digits.extra[i];
    kept += extra;
    int64_t scale = text.exponent - text.fraction_digits + (text.significant - kept);
    if (text.sticky) {
        *p++ = '1';
        --scale;
    }
    p = put_exponent(p, 'e', clamp_exponent(scale));
    *p = '\0';
    double v = std::strtod(buffer, nullptr);
    return text.negative ? -v : v;
}

double hex_value(const real_text& text) {
    if (text.significant == 0) return text.negative ? -0.0 : 0.0;
    char buffer[2 + 16 + 1 + 24 + 1];
    char* p = buffer;
    *p++ = '0';
    *p++ = 'x';
    p = put_unsigned(p, text.mantissa, 16);
    int64_t kept = text.significant < 16 ? text.significant : 16;
    int64_t scale = text.exponent - 4 * text.fraction_digits + 4 * (text.significant - kept);
    if (text.sticky) {
        *p++ = '1';
        scale -= 4;
    }
    p = put_exponent(p, 'p', clamp_exponent(scale));
    *p = '\0';
    double v = std::strtod(buffer, nullptr);
    return text.negative ? -v : v;
}

}  // namespace cuekit::detail
