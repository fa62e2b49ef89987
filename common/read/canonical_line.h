#pragma once

// Recognising an entry line exactly as the writer prints it, so that it can be
// passed on as text without converting its reals: byte by byte (the plain
// rules, which the other ways are held to), and with masks of the classes of
// its first 64 bytes, which the kernels make (kernels/sse2.cpp, avx2.cpp).
//
// The matchers read up to 64 bytes from where they start; the caller's buffer
// must hold that much readable slack after its data, and a byte the matchers
// never accept ('\0') right after the data, which stops every match.

#include <bit>
#include <cstdint>

#include "read/numbers/word_scan.h"

namespace cuekit::detail {

// -?(0|[1-9][0-9]*) within the 32-bit range and not "-0", then the terminator.
// Returns the position after the terminator, or nullptr.
inline const char* match_canonical_int(const char* p, char terminator, int32_t& out) {
    bool negative = *p == '-';
    p += negative;
    uint64_t w = load_word(p);
    unsigned n = leading_digits(w);
    if (n == 0) return nullptr;
    if ((w & 0xFF) == '0' && (n > 1 || negative)) return nullptr;
    uint64_t magnitude;
    if (n < 8) {
        magnitude = digits_value(w, n);
    } else {
        magnitude = digits_value(w, 8);
        while (n < 11 && static_cast<unsigned>(p[n] - '0') < 10) magnitude = magnitude * 10 + static_cast<unsigned>(p[n++] - '0');
        if (magnitude > (negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1)) return nullptr;
    }
    if (p[n] != terminator) return nullptr;
    uint32_t bits = static_cast<uint32_t>(magnitude);
    out = static_cast<int32_t>(negative ? 0u - bits : bits);
    return p + n + 1;
}

// -?(0|[1-9][0-9]{0,8})\.[0-9]{6}, then a space. Below 10^9 such a text has at
// most 15 significant digits, so it converts to the double that prints back as
// this very text (minus sign of a zero included).
inline const char* match_canonical_real(const char* p) {
    p += *p == '-';
    uint64_t w = load_word(p);
    unsigned n = leading_digits(w);
    if (n == 0) return nullptr;
    if ((w & 0xFF) == '0' && n > 1) return nullptr;
    if (n == 8 && static_cast<unsigned>(p[8] - '0') < 10) ++n;
    // The point, six digits and the space, as one word.
    uint64_t f = load_word(p + n);
    if ((f & 0xFF) != '.' || (f >> 56) != ' ') return nullptr;
    if ((non_digit_bytes(f) & 0x0080808080808000) != 0) return nullptr;
    return p + n + 8;
}

struct canonical_fields {
    int32_t kind;
    int32_t time;
    const char* time_begin;
    const char* time_end;
    const char* end;
};

// Matches a whole canonical line at p, a number at a time.
inline bool match_canonical_line_scalar(const char* p, canonical_fields& where) {
    int32_t ignored;
    const char* q = match_canonical_int(p, ' ', where.kind);
    if (q == nullptr) return false;
    where.time_begin = q;
    q = match_canonical_int(q, ' ', where.time);
    if (q == nullptr) return false;
    where.time_end = q - 1;
    if ((q = match_canonical_int(q, ' ', ignored)) == nullptr) return false;
    if ((q = match_canonical_int(q, ' ', ignored)) == nullptr) return false;
    if ((q = match_canonical_int(q, ' ', ignored)) == nullptr) return false;
    if ((q = match_canonical_real(q)) == nullptr) return false;
    if ((q = match_canonical_real(q)) == nullptr) return false;
    if ((q = match_canonical_real(q)) == nullptr) return false;
    if ((q = match_canonical_int(q, '\n', ignored)) == nullptr) return false;
    where.end = q;
    return true;
}

// One bit per byte of the 64 at p, for each class the grammar needs.
struct byte_classes {
    uint64_t space, newline, digit, minus, point, zero;
};

// The value of 1 to 10 digits at p.
inline uint64_t short_digits_value(const char* p, unsigned n) {
    if (n <= 8) return digits_value(load_word(p), n);
    return uint64_t{digits_value(load_word(p), 8)} * powers_of_ten[n - 8] + digits_value(load_word(p + 8), n - 8);
}

// The value of an integer field of one to ten digits after an optional sign,
// known to lie within the 32-bit range.
inline int32_t field_value(const char* p, unsigned length) {
    bool negative = *p == '-';
    uint32_t v = static_cast<uint32_t>(short_digits_value(p + negative, length - negative));
    return static_cast<int32_t>(negative ? 0u - v : v);
}

// Matches a whole canonical line at p, given the classes of its first 64
// bytes. Lines that fit are checked with masks, the whole line at once; longer
// ones a byte at a time.
inline bool match_classified_line(const char* p, const byte_classes& c, canonical_fields& where) {
    uint64_t newline = c.newline & (0 - c.newline);  // the first line feed
    if (newline == 0) return match_canonical_line_scalar(p, where);
    uint64_t line = newline | (newline - 1);
    uint64_t spaces = c.space & line;
    uint64_t digits = c.digit & line;
    uint64_t separators = spaces | newline;

    // The eight spaces, which end the first eight fields.
    unsigned end[8];
    uint64_t rest = spaces;
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        end[i] = static_cast<unsigned>(std::countr_zero(rest));  // 64 once none are left
        rest &= rest - 1;
    }
    if (rest != 0 || end[7] >= 64) return false;

    uint64_t starts = (spaces << 1) | 1;
    uint64_t negative = c.minus & starts;
    // Each real's point stands seven bytes before the end of its field.
    uint64_t points = uint64_t{1} << ((end[5] - 7) & 63) | uint64_t{1} << ((end[6] - 7) & 63) |
                      uint64_t{1} << ((end[7] - 7) & 63);
    // Runs of digits, to bound the length of every number.
    uint64_t run2 = digits & digits >> 1;
    uint64_t run8 = run2 & run2 >> 2;
    run8 &= run8 >> 4;
    uint64_t run10 = run8 & run2 >> 8;
    uint64_t run11 = run10 & digits >> 10;

    bool ok = true;
    // A real is at least a digit, the point and six digits, so that its point
    // lies within it and not in the field before.
    ok &= (end[5] - end[4] > 8) & (end[6] - end[5] > 8) & (end[7] - end[6] > 8);
    // Every other byte is a digit, but a sign at a field's start and the point of a real.
    ok &= (~digits & line & ~separators) == (negative | points);
    ok &= (points & ~c.point) == 0;
    // No field is empty or a sign alone.
    ok &= (separators & 1) == 0;
    ok &= (separators & separators >> 1) == 0;
    ok &= (negative & separators >> 1) == 0;
    // A real has 1 to 9 digits before its point; no number has more than 10.
    ok &= (points >> 1 & ~digits) == 0;
    ok &= (points >> 10 & run10) == 0;
    ok &= run11 == 0;
    // No leading zero, and no integer "-0".
    uint64_t firsts = (starts & ~negative) | negative << 1;
    ok &= (firsts & c.zero & digits >> 1) == 0;
    ok &= (negative << 1 & c.zero & separators >> 1) == 0;
    if (!ok) return false;

    // Ten digits (only integers have so many) may lie beyond the 32-bit range.
    if (run10 != 0) {
        for (uint64_t r = run10; r != 0; r &= r - 1) {
            unsigned first = static_cast<unsigned>(std::countr_zero(r));
            uint64_t limit = first != 0 && p[first - 1] == '-' ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
            if (short_digits_value(p + first, 10) > limit) return false;
        }
    }
    where.kind = field_value(p, end[0]);
    where.time = field_value(p + end[0] + 1, end[1] - end[0] - 1);
    where.time_begin = p + end[0] + 1;
    where.time_end = p + end[1];
    where.end = p + std::countr_zero(newline) + 1;
    return true;
}

}  // namespace cuekit::detail
