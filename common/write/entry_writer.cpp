// The entry writer: integer and real fields as printf's "%d" and "%f" write
// them, and the entry line.

#include "cuekit/entry_writer.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "write/big_integer_digits.h"
#include "write/nearest_millionths.h"
#include "write/six_decimals.h"
#include "write/digits.h"

namespace cuekit {

namespace {

using uint128 = unsigned __int128;

constexpr uint32_t one_million = 1000000;

// A finite double is m * 2^e with an integer m below 2^53. "%f" prints it
// rounded to a whole number of millionths, ties to even; this finds that
// number exactly, as whole units and millionths.
struct millionths {
    uint64_t whole;
    uint32_t micros;
};

// Rounds whole + micros / 10^6 up when what was cut off is above half a
// millionth, or exactly half and micros odd. Without branches: the outcome is
// as good as random across the values of a script.
inline millionths carried(uint64_t whole, uint32_t micros) {
    // 0.9999995 and the like carry into the whole part.
    if (micros == one_million) return {whole + 1, 0};
    return {whole, micros};
}

inline millionths rounded(uint64_t whole, uint32_t micros, bool above_half, bool at_half) {
    return carried(whole, micros + static_cast<uint32_t>(above_half | (at_half & ((micros & 1) != 0))));
}

inline millionths to_millionths(uint64_t m, int e) {
    if (e < 0 && e >= -64) {
        // The common case, 2^-12 <= |v| < 2^52. m * 2^(64 + e) is the value in
        // units of 2^-64: its high word the whole part, its low word a 64-bit
        // binary fraction; times 10^6 the fraction's high word is the
        // millionths and its low word what is left.
        uint128 units = static_cast<uint128>(m) << ((64 + e) & 63);
        auto whole = static_cast<uint64_t>(units >> 64);
        uint128 scaled = static_cast<uint128>(static_cast<uint64_t>(units)) * one_million;
        uint64_t rest = static_cast<uint64_t>(scaled);
        constexpr uint64_t half = uint64_t{1} << 63;
        auto micros = static_cast<uint32_t>(scaled >> 64);
        // Above half, or exactly half with micros odd: above half less one then.
        return carried(whole, micros + static_cast<uint32_t>(rest > half - (micros & 1)));
    }
    if (e >= 0) return {m << e, 0};  // the caller keeps e <= 11: below 2^64
    if (e >= -74) {
        // Below 2^-12: m * 10^6 < 2^73, so the product and its remainder below
        // 2^s still fit in 128 bits.
        unsigned s = static_cast<unsigned>(-e);
        uint128 scaled = static_cast<uint128>(m) * one_million;
        uint128 half = uint128{1} << (s - 1);
        uint128 rest = scaled & ((half << 1) - 1);
        return rounded(0, static_cast<uint32_t>(scaled >> s), rest > half, rest == half);
    }
    // Below 2^53 * 2^-75 = 2^-22, under half a millionth.
    return {0, 0};
}

constexpr uint64_t fraction_bits = (uint64_t{1} << 52) - 1;

// Writes the whole part (below 2^64) and the millionths of a "%f" text at p and
// returns its end. The whole part's last digit, the point and the six decimals
// go out as one word, stored to end exactly where the text ends.
char* put_whole_and_millionths(char* p, millionths v) {
    if (v.whole < 10) return detail::put_digit_point_six(p, static_cast<uint32_t>(v.whole), v.micros);
    int n = v.whole < 100 ? 2 : detail::count_digits(v.whole);
    if (n == 2) {
        detail::put_pair(p, static_cast<uint32_t>(v.whole));
    } else {
        detail::put_digits(p, v.whole, n);
    }
    return detail::put_digit_point_six(p + n - 1, static_cast<uint32_t>(v.whole % 10), v.micros);
}

char* put_magnitude(char* p, uint64_t m, int e) {
    if (e > 11) {
        // 2^64 and above: an integer with up to 309 digits.
        p = detail::put_big_integer(p, m, e);
        std::memcpy(p, ".000000", 7);
        return p + 7;
    }
    return put_whole_and_millionths(p, to_millionths(m, e));
}

// The text of a real without its sign, for the values put_exact_real's
// common case leaves: zero, subnormals, magnitudes below 2^-12 or from 2^52
// on, infinities and NaNs.
[[gnu::noinline]] char* put_other_real(char* p, uint64_t bits) {
    uint32_t biased = static_cast<uint32_t>(bits >> 52) & 0x7ff;
    uint64_t m = bits & fraction_bits;
    if (biased == 0x7ff) {
        std::memcpy(p, m == 0 ? "inf" : "nan", 3);
        return p + 3;
    }
    if (biased == 0) return put_magnitude(p, m, -1074);  // zero and subnormals
    return put_magnitude(p, m | (uint64_t{1} << 52), static_cast<int>(biased) - 1075);
}

// Writes the text of a real below 1000 without its sign at p, whole part,
// point and six decimals, and returns its end: the leading digits from their
// table, the point, then the two groups of three decimals from theirs. Each
// store but the last reaches past its digits into what the next one writes;
// the last stores `last_bytes` of its group's word: 3 to end exactly with the
// text, 4 where the caller writes the byte after it (the group's length).
template <std::size_t last_bytes>
[[gnu::always_inline]] inline char* put_short_real(char* p, detail::whole_and_micros v) {
    uint32_t lead = detail::digit_groups.text[1000 + v.whole];
    std::memcpy(p, &lead, 4);
    p += lead >> 24;
    *p = '.';
    uint32_t high = v.micros / 1000;
    std::memcpy(p + 1, &detail::digit_groups.text[high], 4);
    std::memcpy(p + 4, &detail::digit_groups.text[v.micros - high * 1000], last_bytes);
    return p + 7;
}

// The exact way, for every real the floating-point rounding of
// nearest_millionths leaves (values next to a tie, whole parts of 1000 and
// more, infinities and NaNs), ending exactly with its text: out of line, so
// that the common case stays small where it is inlined.
[[gnu::noinline]] char* put_exact_real(char* p, uint64_t bits) {
    uint32_t biased = static_cast<uint32_t>(bits >> 52) & 0x7ff;
    // 2^-12 <= |v| < 2^52: to_millionths' first case.
    if (biased - 1011 < 64) {
        millionths v = to_millionths((bits & fraction_bits) | (uint64_t{1} << 52), static_cast<int>(biased) - 1075);
        // Ties in the decimals of the text read (0.2761695) come here often.
        if (v.whole < 1000) return put_short_real<3>(p, {static_cast<uint32_t>(v.whole), v.micros});
        return put_whole_and_millionths(p, v);
    }
    return put_other_real(p, bits);
}

// Writes a real and the character after it at p, and returns the end. The
// minus is stored either way and kept only when the sign bit is set: "%f"
// prints it for every negative value, -0.0 and values that round to zero
// included, and for NaNs with the sign bit set ("-nan"), as glibc does.
[[gnu::always_inline]] inline char* put_real_field(char* p, double value, char after) {
    *p = '-';
    p += std::bit_cast<uint64_t>(value) >> 63;
    detail::whole_and_micros v;
    if (detail::nearest_millionths(std::fabs(value), v)) [[likely]] {
        p = put_short_real<4>(p, v);
    } else {
        p = put_exact_real(p, std::bit_cast<uint64_t>(value));
    }
    *p = after;
    return p + 1;
}

// Magnitudes of 10^6 and more, exactly, out of line: rare in a script.
[[gnu::noinline]] char* put_long_magnitude(char* p, uint32_t magnitude) { return detail::put_number(p, magnitude); }

// Zero to 999999 and a blank after them, with no branch on the length: a
// field that is as likely a short default as four or five digits (d) makes
// a branch no predictor learns. The leading group, without its zeros, and
// the last, with them, are looked up where the number has a leading group;
// the empty text and the last group without its zeros where it has none.
[[gnu::always_inline]] inline char* put_six_digit_field(char* p, uint32_t magnitude) {
    uint32_t high = magnitude / 1000;
    uint32_t low = magnitude - high * 1000;
    // 1000 without a leading group, else 0: a mask, where a choice would
    // compile to the branch again.
    uint32_t alone = (0u - static_cast<uint32_t>(magnitude < 1000)) & 1000;
    uint32_t lead = detail::digit_groups.text[high + 1000 + alone];
    std::memcpy(p, &lead, 4);
    p += lead >> 24;
    uint32_t last = detail::digit_groups.text[low + alone];
    std::memcpy(p, &last, 4);
    p += last >> 24;
    *p = ' ';
    return p + 1;
}

// Every integer field the cases below leave (negative values below -99, or
// below 0 for d and the time; magnitudes of 10^6 and more), with its blank:
// out of line, so that the inlined cases stay small.
[[gnu::noinline]] char* put_other_field(char* p, int32_t value) {
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        *p++ = '-';
        magnitude = 0u - magnitude;
    }
    if (magnitude < 1000000) return put_six_digit_field(p, magnitude);
    p = put_long_magnitude(p, magnitude);
    *p = ' ';
    return p + 1;
}

// An integer field and the blank after it, where more of the line follows:
// the stores may reach up to six bytes past the blank, into the next field's
// text. From -99 to 99 (kinds, coordinates, small values of any field) the
// text and the blank come from one table word, 100 to 999999 from
// put_six_digit_field.
[[gnu::always_inline]] inline char* put_field(char* p, int32_t value) {
    auto magnitude = static_cast<uint32_t>(value);
    if (magnitude + 99 < 199) return detail::put_small_field_at(p, magnitude + 99);
    if (magnitude < 1000000) return put_six_digit_field(p, magnitude);
    return put_other_field(p, value);
}

// The same for d, 0 to 999999 as a rule: those first, whatever their length.
[[gnu::always_inline]] inline char* put_d_field(char* p, int32_t value) {
    auto magnitude = static_cast<uint32_t>(value);
    if (magnitude < 1000000) [[likely]] return put_six_digit_field(p, magnitude);
    return put_other_field(p, value);
}

// The same for the time, four or five digits as a rule: those first, by a
// branch that seldom fails, and without put_six_digit_field's masks.
[[gnu::always_inline]] inline char* put_time_field(char* p, int32_t value) {
    auto magnitude = static_cast<uint32_t>(value);
    if (magnitude - 1000 < 999000) [[likely]] {
        uint32_t high = magnitude / 1000;
        uint32_t lead = detail::digit_groups.text[1000 + high];
        std::memcpy(p, &lead, 4);
        p += lead >> 24;
        std::memcpy(p, &detail::digit_groups.text[magnitude - high * 1000], 4);
        p[3] = ' ';
        return p + 4;
    }
    if (magnitude < 1000) return put_six_digit_field(p, magnitude);
    return put_other_field(p, value);
}

// Flags other than 0 to 9, with their line feed, exactly.
[[gnu::noinline]] char* put_other_last_field(char* p, int32_t value) {
    p = format_int(p, value);
    *p = '\n';
    return p + 1;
}

// The last field of the line, which ends the text the caller is promised:
// nothing is stored past the line feed. A digit and the line feed go out as
// one two-byte store.
[[gnu::always_inline]] inline char* put_last_field(char* p, int32_t value) {
    if (static_cast<uint32_t>(value) < 10) {
        uint16_t text = static_cast<uint16_t>('0' + value) | uint16_t{'\n'} << 8;
        std::memcpy(p, &text, 2);
        return p + 2;
    }
    return put_other_last_field(p, value);
}

}  // namespace

char* format_int(char* p, int32_t value) {
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        *p++ = '-';
        magnitude = 0u - magnitude;
    }
    return detail::put_number(p, magnitude);
}

char* format_real(char* p, double value) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    *p = '-';
    p += bits >> 63;
    detail::whole_and_micros v;
    if (detail::nearest_millionths(std::fabs(value), v)) return put_short_real<3>(p, v);
    return put_exact_real(p, bits);
}

char* format_entry(char* p, const script_entry& e) {
    p = put_field(p, e.kind);
    p = put_time_field(p, e.time);
    p = put_d_field(p, e.d);
    p = put_field(p, e.x);
    p = put_field(p, e.y);
    p = put_real_field(p, e.angle, ' ');
    p = put_real_field(p, e.zx, ' ');
    p = put_real_field(p, e.zy, ' ');
    return put_last_field(p, e.flag);
}

}  // namespace cuekit
