#pragma once

// The token rules by which the C library's formatted input takes an integer
// ("%d") or a real ("%lf") from a stream, written once over a cursor so that the
// same rules run over a buffer held in memory and over a stream being refilled.
//
// A cursor offers:
//   int peek();   the next byte (0 to 255), or -1 when the input has ended
//   void take();  moves past that byte
// A byte is only taken when it belongs to the token, and the library looks at
// most one byte ahead, so after a scan the cursor stands on the first byte that
// is not part of the token: the byte the library pushes back.

#include <cstdint>

#include "read/numbers/real_conversion.h"
#include "read/numbers/word_scan.h"

namespace cuekit::detail {

inline bool is_digit(int c) { return static_cast<unsigned>(c - '0') < 10; }
inline int lower_ascii(int c) { return c | 0x20; }

// 0 to 15 for a hexadecimal digit, -1 otherwise.
inline int hex_digit_value(int c) {
    if (is_digit(c)) return c - '0';
    int l = lower_ascii(c);
    if (l >= 'a' && l <= 'f') return l - 'a' + 10;
    return -1;
}

enum class scan_result { converted, not_a_number, out_of_range };

// Takes an optional sign at the cursor, whose byte is ch; ch is then the byte
// after it. True for a minus.
template <class Cursor>
[[gnu::always_inline]] inline bool take_sign(Cursor& c, int& ch) {
    if (ch != '-' && ch != '+') return false;
    bool negative = ch == '-';
    c.take();
    ch = c.peek();
    return negative;
}

// An optional sign and one or more decimal digits. Leading zeros are allowed
// in any number; the value must lie in the 32-bit signed range.
template <class Cursor>
scan_result scan_int(Cursor& c, int32_t& out) {
    int ch = c.peek();
    bool negative = take_sign(c, ch);
    if (!is_digit(ch)) return scan_result::not_a_number;
    // Saturates just above 2^31, so any run of digits fits and stays out of range.
    constexpr uint64_t saturated = (uint64_t{1} << 31) + 1;
    uint64_t magnitude = 0;
    do {
        magnitude = magnitude * 10 + static_cast<unsigned>(ch - '0');
        if (magnitude > saturated) magnitude = saturated;
        c.take();
        ch = c.peek();
    } while (is_digit(ch));
    uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    if (magnitude > limit) return scan_result::out_of_range;
    uint32_t bits = static_cast<uint32_t>(magnitude);
    out = static_cast<int32_t>(negative ? 0u - bits : bits);
    return scan_result::converted;
}

// Takes the letters of `word` (lower case) at the cursor, in either case; false
// at the first byte that differs, the letters before it taken, as the
// library takes them.
template <class Cursor>
bool take_letters(Cursor& c, const char* word) {
    for (; *word != '\0'; ++word) {
        if (lower_ascii(c.peek()) != *word) return false;
        c.take();
    }
    return true;
}

// Exponent digits beyond this value cannot change any result.
inline constexpr int64_t exponent_ceiling = 1'000'000'000'000'000;

template <class Cursor>
int64_t scan_exponent(Cursor& c, int ch) {
    bool negative = take_sign(c, ch);
    int64_t value = 0;
    while (is_digit(ch)) {
        if (value < exponent_ceiling) value = value * 10 + (ch - '0');
        c.take();
        ch = c.peek();
    }
    return negative ? -value : value;
}

// What the library does for "%lf": an optional sign, then either "nan", "inf"
// or "infinity" in any case, or a decimal or "0x" hexadecimal number whose text
// it gathers by the rules below and converts with strtod. Bytes gathered but
// not used by strtod (the "e" of "1e", the "p+" of "0x1p+") are consumed all
// the same.
template <class Cursor>
scan_result scan_real(Cursor& c, double& out, real_digits& digits) {
    int ch = c.peek();
    bool negative = take_sign(c, ch);

    // "nan" takes no "(...)" after it: the parenthesis is left for the next field.
    if (lower_ascii(ch) == 'n') {
        if (!take_letters(c, "nan")) return scan_result::not_a_number;
        out = quiet_nan(negative);
        return scan_result::converted;
    }
    // "inf" may go on to "infinity", but once past "infi" it must be complete.
    if (lower_ascii(ch) == 'i') {
        if (!take_letters(c, "inf")) return scan_result::not_a_number;
        if (lower_ascii(c.peek()) == 'i' && !take_letters(c, "inity")) return scan_result::not_a_number;
        out = infinity(negative);
        return scan_result::converted;
    }

    real_text text;
    text.negative = negative;
    bool got_digit = false;

    if (ch == '0') {
        c.take();
        ch = c.peek();
        if (lower_ascii(ch) == 'x') {
            // Hexadecimal: digits, a point, then "p", an optional sign and
            // decimal digits, the "p" only after a digit. "0x" alone does not
            // convert; "0x." converts to zero.
            c.take();
            ch = c.peek();
            text.hex = true;
            int v;
            while ((v = hex_digit_value(ch)) >= 0) {
                text.add_hex_digit(v);
                got_digit = true;
                c.take();
                ch = c.peek();
            }
            bool got_point = false;
            if (ch == '.') {
                got_point = true;
                c.take();
                ch = c.peek();
                while ((v = hex_digit_value(ch)) >= 0) {
                    text.add_hex_digit(v);
                    ++text.fraction_digits;
                    got_digit = true;
                    c.take();
                    ch = c.peek();
                }
            }
            if (!got_digit && !got_point) return scan_result::not_a_number;
            if (got_digit && lower_ascii(ch) == 'p') {
                c.take();
                text.exponent = scan_exponent(c, c.peek());
            }
            double value = hex_value(text);
            if (is_overflow(value)) return scan_result::out_of_range;
            out = value;
            return scan_result::converted;
        }
        got_digit = true;  // a leading zero, which adds nothing to the value
    }

    while (is_digit(ch)) {
        text.add_decimal_digit(static_cast<unsigned>(ch - '0'), digits);
        got_digit = true;
        c.take();
        ch = c.peek();
    }
    if (ch == '.') {
        c.take();
        ch = c.peek();
        while (is_digit(ch)) {
            text.add_decimal_digit(static_cast<unsigned>(ch - '0'), digits);
            ++text.fraction_digits;
            got_digit = true;
            c.take();
            ch = c.peek();
        }
    }
    // Nothing but a sign or a point: the text is not a number.
    if (!got_digit) return scan_result::not_a_number;
    if (lower_ascii(ch) == 'e') {
        c.take();
        text.exponent = scan_exponent(c, c.peek());
    }
    double value = decimal_value(text, digits);
    if (is_overflow(value)) return scan_result::out_of_range;
    out = value;
    return scan_result::converted;
}

}  // namespace cuekit::detail
