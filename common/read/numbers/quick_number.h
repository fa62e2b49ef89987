#pragma once

// The common shapes of numbers, taken a word at a time: integers of up to 15
// digits, and reals of at most 19 significant digits with an exponent of at
// most 3 digits. Each either takes the whole token exactly as the full rules
// (number_scanner.h) would, with the same value, or takes nothing and leaves
// the number to them. They need the buffer guarantees of word_scan.h.

#include <cstdint>

#include "read/numbers/real_conversion.h"
#include "read/numbers/word_scan.h"

namespace cuekit::detail {

// An optional sign and 1 to 15 digits whose value lies in range: leading
// zeros often make the text longer than the number.
[[gnu::always_inline]] inline bool quick_int(const char*& p, int32_t& out) {
    const char* q = p;
    bool negative = *q == '-';
    q += *q == '-' || *q == '+';
    uint64_t w = load_word(q);
    unsigned n = leading_digits(w);
    if (n - 1 < 7) {
        uint32_t v = digits_value(w, n);
        out = static_cast<int32_t>(negative ? 0u - v : v);
        p = q + n;
        return true;
    }
    if (n == 0) return false;
    uint64_t more = load_word(q + 8);
    unsigned m = leading_digits(more);
    if (m == 8) return false;
    uint64_t v = digits_value(w, 8);
    if (m != 0) v = v * powers_of_ten[m] + digits_value(more, m);
    uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    if (v > limit) return false;
    uint32_t bits = static_cast<uint32_t>(v);
    out = static_cast<int32_t>(negative ? 0u - bits : bits);
    p = q + 8 + m;
    return true;
}

// Takes a run of digits into mantissa, a word at a time, counting them in
// `taken`; false when the mantissa would pass 19 significant digits.
[[gnu::always_inline]] inline bool take_digits(const char*& q, uint64_t& mantissa, unsigned& taken) {
    // 10^(19 - n): below it a mantissa may take n more digits.
    static constexpr uint64_t room[9] = {10000000000000000000u, 1000000000000000000, 100000000000000000,
                                         10000000000000000,     1000000000000000,    100000000000000,
                                         10000000000000,        1000000000000,       100000000000};
    for (;;) {
        uint64_t w = load_word(q);
        unsigned n = leading_digits(w);
        if (mantissa >= room[n]) return false;
        if (n != 0) mantissa = mantissa * powers_of_ten[n] + digits_value(w, n);
        q += n;
        taken += n;
        if (n < 8) return true;
    }
}

// Reals of at most 19 significant digits with an exponent of at most 3
// digits, converted by short_decimal_value.
[[gnu::always_inline]] inline bool quick_real(const char*& p, double& out) {
    const char* q = p;
    bool negative = *q == '-';
    q += *q == '-' || *q == '+';
    uint64_t mantissa = 0;
    unsigned digits = 0;
    if (!take_digits(q, mantissa, digits)) return false;
    unsigned whole = digits;
    if (*q == '.') {
        ++q;
        if (!take_digits(q, mantissa, digits)) return false;
    }
    // No digit at all ("inf", "nan", ".", a sign alone, garbage): the full rules.
    if (digits == 0) return false;
    if (digits - whole > 64) return false;  // a fraction of many zeros: the full rules
    int scale = -static_cast<int>(digits - whole);
    int next = *q | 0x20;
    if (next == 'e') {
        const char* e = q + 1;
        bool negative_exponent = *e == '-';
        e += *e == '-' || *e == '+';
        uint64_t x = load_word(e);
        unsigned n = leading_digits(x);
        // A dangling exponent, or a long one: the full rules.
        if (n - 1 >= 3) return false;
        int exponent = static_cast<int>(digits_value(x, n));
        scale += negative_exponent ? -exponent : exponent;
        q = e + n;
    } else if (next == 'x') {
        return false;  // perhaps "0x", a hexadecimal real
    }
    if (mantissa == 0) {
        out = negative ? -0.0 : 0.0;
    } else if (scale < -short_scale_limit || scale > short_scale_limit ||
               !short_decimal_value(mantissa, scale, negative, out)) {
        return false;
    }
    p = q;
    return true;
}

}  // namespace cuekit::detail
