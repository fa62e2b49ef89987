#include "cuekit/entry_writer.h"

#include <bit>
#include <cstring>

#include "big_integer_digits.h"
#include "cuekit/six_decimals.h"
#include "decimal_digits.h"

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
inline millionths rounded(uint64_t whole, uint32_t micros, bool above_half, bool at_half) {
    micros += static_cast<uint32_t>(above_half | (at_half & ((micros & 1) != 0)));
    // 0.9999995 and the like carry into the whole part.
    if (micros == one_million) return {whole + 1, 0};
    return {whole, micros};
}

inline millionths to_millionths(uint64_t m, int e) {
    if (e < 0 && e >= -64) {
        // The common case, 2^-12 <= |v| < 2^52. With s = -e, the fraction bits
        // moved to the top of a word form a 64-bit binary fraction; times 10^6
        // its high word is the millionths and its low word what is left.
        unsigned s = static_cast<unsigned>(-e);
        uint64_t whole = (m >> 1) >> (s - 1);  // m >> s, also for s == 64
        uint128 scaled = static_cast<uint128>(m << (64 - s)) * one_million;
        uint64_t rest = static_cast<uint64_t>(scaled);
        constexpr uint64_t half = uint64_t{1} << 63;
        return rounded(whole, static_cast<uint32_t>(scaled >> 64), rest > half, rest == half);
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

char* put_magnitude(char* p, uint64_t m, int e) {
    if (e > 11) {
        // 2^64 and above: an integer with up to 309 digits.
        p = detail::put_big_integer(p, m, e);
        std::memcpy(p, ".000000", 7);
        return p + 7;
    }
    millionths v = to_millionths(m, e);
    // The whole part's last digit, the point and the six decimals go out as
    // one word, stored to end exactly where the text ends.
    if (v.whole < 10) return detail::put_digit_point_six(p, static_cast<uint32_t>(v.whole), v.micros);
    int n = v.whole < 100 ? 2 : detail::count_digits(v.whole);
    if (n == 2) {
        detail::put_pair(p, static_cast<uint32_t>(v.whole));
    } else {
        detail::put_digits(p, v.whole, n);
    }
    return detail::put_digit_point_six(p + n - 1, static_cast<uint32_t>(v.whole % 10), v.micros);
}

// An integer field and the character after it. Most fields of a script are
// below 100: both characters come from the pair table without a branch, one
// too many below 10, which the character after the field then overwrites.
inline char* put_field(char* p, int32_t value, char after) {
    uint32_t magnitude = static_cast<uint32_t>(value);
    *p = '-';
    p += value < 0;
    if (value < 0) magnitude = 0u - magnitude;
    if (magnitude < 100) {
        bool one_digit = magnitude < 10;
        std::memcpy(p, detail::digit_pairs + 2 * magnitude + one_digit, 2);
        p += 2 - one_digit;
    } else {
        int n = detail::count_digits(magnitude);
        detail::put_digits(p, magnitude, n);
        p += n;
    }
    *p = after;
    return p + 1;
}

}  // namespace

char* format_int(char* p, int32_t value) {
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        *p++ = '-';
        magnitude = 0u - magnitude;
    }
    int n = detail::count_digits(magnitude);
    detail::put_digits(p, magnitude, n);
    return p + n;
}

char* format_real(char* p, double value) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    // The sign is printed for every negative value, -0.0 and values that round
    // to zero included, and for NaNs with the sign bit set ("-nan"), as glibc
    // does. The minus is stored either way and kept only when the bit is set.
    *p = '-';
    p += bits >> 63;
    uint32_t biased = static_cast<uint32_t>(bits >> 52) & 0x7ff;
    uint64_t m = bits & ((uint64_t{1} << 52) - 1);
    if (biased == 0x7ff) {
        std::memcpy(p, m == 0 ? "inf" : "nan", 3);
        return p + 3;
    }
    if (biased == 0) return put_magnitude(p, m, -1074);  // zero and subnormals
    return put_magnitude(p, m | (uint64_t{1} << 52), static_cast<int>(biased) - 1075);
}

char* format_entry(char* p, const script_entry& e) {
    p = put_field(p, e.kind, ' ');
    p = put_field(p, e.time, ' ');
    p = put_field(p, e.d, ' ');
    p = put_field(p, e.x, ' ');
    p = put_field(p, e.y, ' ');
    p = format_real(p, e.angle);
    *p++ = ' ';
    p = format_real(p, e.zx);
    *p++ = ' ';
    p = format_real(p, e.zy);
    *p++ = ' ';
    return put_field(p, e.flag, '\n');
}

int write_entry(output_stream& out, const script_entry& entry) {
    if (out.failed()) return -1;
    char* begin = out.reserve(max_entry_line);
    // Making room may have written the buffer out and failed.
    if (out.failed()) return -1;
    char* end = format_entry(begin, entry);
    out.commit(end);
    return static_cast<int>(end - begin);
}

}  // namespace cuekit
