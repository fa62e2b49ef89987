// The numbers of an entry converted with no loop and no branch per digit:
// each token's bytes are moved into place by a byte shuffle chosen by its
// length (a real's also by its point and exponent), checked, then multiplied
// and added pairwise into 8-digit groups, two tokens to a vector. Only this
// file and avx2.cpp are compiled for AVX2, function by function; the AVX2
// kernels (dispatch.h) are handed out only where the processor has it.

#include "read/numbers/entry_numbers.h"

#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstring>

#include "read/numbers/quick_number.h"
#include "kernels/token_split_avx2.h"

namespace cuekit::detail {

namespace {

// Row n moves the first n bytes of a vector to its top, zeros coming in
// below, so that the last digit is the units digit of the low 8-digit group.
// Every length a token in the split's reach can have has its row: those past
// 16, whose tokens are refused by their length, move 16 like row 16, so that
// a token's length is the index as it is, with no bound to take first.
struct right_aligners {
    alignas(16) uint8_t row[split_reach + 1][16];
    constexpr right_aligners() : row{} {
        for (std::size_t length = 0; length <= split_reach; ++length) {
            int n = length < 16 ? static_cast<int>(length) : 16;
            for (int j = 0; j < 16; ++j) row[length][j] = j >= 16 - n ? static_cast<uint8_t>(j - (16 - n)) : 0x80;
        }
    }
};
constexpr right_aligners aligners;

// Digit values (bytes 0 to 9, most significant first) to 4-digit groups.
__attribute__((target("avx2"))) inline __m256i fours(__m256i r) {
    return _mm256_madd_epi16(_mm256_maddubs_epi16(r, _mm256_set1_epi16(0x010A)), _mm256_set1_epi32(0x00010064));
}

// Pairs of 32-bit lanes (high and low 8-digit groups) to the 64-bit value of each number.
__attribute__((target("avx2"))) inline __m256i values(__m256i groups) {
    return _mm256_add_epi64(_mm256_mul_epu32(groups, _mm256_set1_epi64x(100000000)), _mm256_srli_epi64(groups, 32));
}

// The six integer tokens, two to a vector (one in each 128-bit lane), each
// token's bytes moved to the top of its lane by the shuffle for its length:
//   kind | d,  time | x,  y | flag
// True when every one is an optional sign and 1 to 16 digits with a value
// in range; the values go to kind_to_x (kind, time, d, x), y and flag.
__attribute__((target("avx2"))) inline bool integer_tokens(const char* p, const token_spans& spans,
                                                           int32_t (&kind_to_x)[4], int32_t& y, int32_t& flag) {
    static constexpr int lanes[3][2] = {{0, 2}, {1, 3}, {4, 8}};
    const __m256i zero_char = _mm256_set1_epi8('0'), nine = _mm256_set1_epi8(9);
    const __m256i plus = _mm256_set1_epi8('+' - '0'), minus = _mm256_set1_epi8('-' - '0');
    // 0xFF in the first byte of each lane: shuffled like the token, it marks
    // where the token's first byte went.
    const __m256i first = _mm256_setr_epi64x(0xFF, 0, 0xFF, 0);
    __m256i digit_values[3], minus_first[3];
    __m256i above_nine = _mm256_setzero_si256(), lone_signs = _mm256_setzero_si256();
    unsigned lengths = 0;
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        unsigned a = spans.begin(lanes[k][0]), b = spans.begin(lanes[k][1]);
        unsigned la = spans.end(lanes[k][0]) - a, lb = spans.end(lanes[k][1]) - b;
        lengths |= (la - 1) | (lb - 1);
        __m256i x = _mm256_sub_epi8(
            _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + b), reinterpret_cast<const __m128i*>(p + a)),
            zero_char);
        // A token's length is at most the reach: the split found both its edges there.
        __m256i rows = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(aligners.row[lb]),
                                           reinterpret_cast<const __m128i*>(aligners.row[la]));
        __m256i r = _mm256_shuffle_epi8(x, rows);
        __m256i at_first = _mm256_shuffle_epi8(first, rows);
        __m256i minus_bytes = _mm256_cmpeq_epi8(r, minus);
        __m256i sign = _mm256_and_si256(_mm256_or_si256(_mm256_cmpeq_epi8(r, plus), minus_bytes), at_first);
        // A sign is no digit: masked to zero, it drops out of the value.
        r = _mm256_andnot_si256(sign, r);
        // A byte above 9 stays nonzero after a saturating subtract of 9.
        above_nine = _mm256_or_si256(above_nine, _mm256_subs_epu8(r, nine));
        lone_signs = _mm256_or_si256(lone_signs, sign);
        // Whether the token's first byte, the first of its lane as loaded, is a minus.
        minus_first[k] = _mm256_cmpeq_epi8(x, minus);
        digit_values[k] = r;
    }
    const __m256i ten_thousands = _mm256_set1_epi32(0x00012710);
    __m256i f0 = fours(digit_values[0]), f1 = fours(digit_values[1]), f2 = fours(digit_values[2]);
    // kind, time, d, x in the four 64-bit lanes; then y, y, flag, flag.
    __m256i v = values(_mm256_madd_epi16(_mm256_packus_epi32(f0, f1), ten_thousands));
    __m256i w = values(_mm256_madd_epi16(_mm256_packus_epi32(f2, f2), ten_thousands));
    // Whether each is negative, 0 or 1 in the same lanes: the low bit of the
    // first byte of each token's lane, the lower halves of the lanes paired.
    const __m256i one = _mm256_set1_epi64x(1), largest = _mm256_set1_epi64x(0x7FFFFFFF);
    __m256i nv = _mm256_and_si256(_mm256_unpacklo_epi64(minus_first[0], minus_first[1]), one);
    __m256i nw = _mm256_and_si256(_mm256_unpacklo_epi64(minus_first[2], minus_first[2]), one);
    __m256i too_large = _mm256_or_si256(_mm256_cmpgt_epi64(v, _mm256_add_epi64(largest, nv)),
                                        _mm256_cmpgt_epi64(w, _mm256_add_epi64(largest, nw)));
    // Two's complement negation where negative: (v ^ -n) + n.
    __m256i mv = _mm256_sub_epi64(_mm256_setzero_si256(), nv), mw = _mm256_sub_epi64(_mm256_setzero_si256(), nw);
    v = _mm256_sub_epi64(_mm256_xor_si256(v, mv), mv);
    w = _mm256_sub_epi64(_mm256_xor_si256(w, mw), mw);
    __m256i low_halves = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(kind_to_x), _mm256_castsi256_si128(low_halves));
    y = _mm256_cvtsi256_si32(w);
    flag = _mm_cvtsi128_si32(_mm256_extracti128_si256(w, 1));
    // A sign that is the token's last byte stands alone, with no digit.
    int digits = _mm256_testz_si256(above_nine, above_nine);
    uint32_t lone = static_cast<uint32_t>(_mm256_movemask_epi8(lone_signs)) & 0x80008000;
    int in_range = _mm256_testz_si256(too_large, too_large);
    return (digits != 0) & (lone == 0) & (lengths < 16) & (in_range != 0);
}

// Row (k << 5 | n) gathers the digits of the first n bytes of a real, a
// point at byte k left out (k >= n: no point among them), to the top of a
// vector, zeros coming in below: the units digit lands in the last byte. The
// index takes two shifts and an or.
struct mantissa_gatherers {
    alignas(16) uint8_t row[17 << 5][16];
    constexpr mantissa_gatherers() : row{} {
        for (int k = 0; k <= 16; ++k) {
            for (int n = 0; n <= 16; ++n) {
                int digits = k < n ? n - 1 : n;
                for (int j = 0; j < 16; ++j) {
                    int i = j - (16 - digits);  // the digit's place among the digits
                    row[k << 5 | n][j] = i < 0 ? 0x80 : static_cast<uint8_t>(i < k ? i : i + 1);
                }
            }
        }
    }
};
constexpr mantissa_gatherers gatherers;

// The scale of the first n bytes of a real as row (k << 5 | n) gathers them:
// minus the digits after a point at k, 0 with no point among them. Where they
// hold no digit at all, a scale no exponent brings within the conversion's
// bounds (an exponent has at most 3 digits), so that the real is refused with
// no test of its own.
struct mantissa_scales {
    int16_t of[17 << 5];
    static constexpr int16_t no_digits = 0x4000;
    constexpr mantissa_scales() : of{} {
        for (int k = 0; k <= 16; ++k) {
            for (int n = 0; n <= 16; ++n) {
                bool point = k < n;
                of[k << 5 | n] = n == static_cast<int>(point) ? no_digits : static_cast<int16_t>(point ? k + 1 - n : 0);
            }
        }
    }
};
constexpr mantissa_scales scales;
// Beyond Clinger's bounds (10^22) and the power of five's whatever the exponent.
static_assert(mantissa_scales::no_digits - 999 > short_scale_limit && short_scale_limit > 22);

// Bytes repeated across a vector, for the reals' tests. Read through a
// pointer the compiler cannot see into, so that each is a memory operand of
// the one instruction that needs it, not a value built in a register and held
// there.
struct alignas(32) real_byte_rows {
    uint8_t row[5][32];
    constexpr real_byte_rows() : row{} {
        constexpr uint8_t bytes[5] = {'.', 0x20, 'e', '0', 9};
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 32; ++j) row[i][j] = bytes[i];
        }
    }
};
constexpr real_byte_rows real_bytes;
enum real_byte { point_byte, case_bit, letter_byte, zero_byte, nine_byte };

// The rows, through a pointer the compiler cannot see into.
inline const uint8_t* opaque_real_bytes() {
    const uint8_t* bytes = real_bytes.row[0];
    asm("" : "+r"(bytes));
    return bytes;
}

__attribute__((target("avx2"))) inline __m256i wide(const uint8_t* bytes, real_byte b) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes + 32 * b));
}
__attribute__((target("avx2"))) inline __m128i narrow(const uint8_t* bytes, real_byte b) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes + 32 * b));
}

// What the vector steps found of one real: where its first 16 bytes after
// the sign stop being mantissa (n: at an e or E, the token's end, or 16) and
// where its point lies (16: none among them).
struct real_start {
    const char* q;  // after the sign
    unsigned length;  // from q
    unsigned point;
    unsigned n;
    int scale;  // of the digits up to n (mantissa_scales)
    bool negative;  // its sign is a minus
};

// 1 for the bytes of a sign: one load finds whether a real has one.
struct sign_bytes {
    uint8_t of[256];
    constexpr sign_bytes() : of{} { of[unsigned{'+'}] = of[unsigned{'-'}] = 1; }
};
constexpr sign_bytes signs;

// The real token [s, end), up to its point and mantissa.
inline real_start real_at(const char* s, const char* end) {
    real_start r;
    unsigned char first = static_cast<unsigned char>(*s);
    r.q = s + signs.of[first];
    r.negative = first == '-';
    r.length = static_cast<unsigned>(end - r.q);
    return r;
}

// The point and the end of the mantissa among the first 16 bytes after the
// sign, from the bits of their points and of their letters e or E; the
// gatherer row that leaves the point out.
[[gnu::always_inline]] inline const uint8_t* find_mantissa(real_start& r, unsigned points, unsigned letters) {
    r.point = static_cast<unsigned>(std::countr_zero(points | 0x10000));
    // An e beyond the token is another token's.
    unsigned at_letter = static_cast<unsigned>(std::countr_zero(letters | 0x10000));
    r.n = at_letter < r.length ? at_letter : r.length;
    unsigned shape = r.point << 5 | r.n;
    r.scale = scales.of[shape];
    return gatherers.row[shape];
}

// The bits of the points, and of the letters e and E, of 16 or 32 bytes.
__attribute__((target("avx2"))) inline unsigned point_bits(__m128i x, const uint8_t* bytes) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, narrow(bytes, point_byte))));
}
__attribute__((target("avx2"))) inline unsigned point_bits(__m256i x, const uint8_t* bytes) {
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, wide(bytes, point_byte))));
}
__attribute__((target("avx2"))) inline unsigned letter_bits(__m128i x, const uint8_t* bytes) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(x, narrow(bytes, case_bit)), narrow(bytes, letter_byte))));
}
__attribute__((target("avx2"))) inline unsigned letter_bits(__m256i x, const uint8_t* bytes) {
    return static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(x, wide(bytes, case_bit)), wide(bytes, letter_byte))));
}

// Digit values of 16 bytes to 4-digit groups, as fours does for 32.
__attribute__((target("avx2"))) inline __m128i fours(__m128i r) {
    return _mm_madd_epi16(_mm_maddubs_epi16(r, _mm_set1_epi16(0x010A)), _mm_set1_epi32(0x00010064));
}

// The scalar end of vector_real for a real whose first n bytes are checked
// digits, bar the point, of value `value`.
[[gnu::always_inline]] inline bool finish_real(const real_start& r, uint64_t value, double& out) {
    unsigned m = r.n;
    // The fraction's digits from the table, which also refuses a real with no digit.
    int scale = r.scale;
    if (r.length > 16 && m == 16) [[unlikely]] {
        bool has_point = r.point < 16;
        uint64_t w = load_word(r.q + 16);
        unsigned tail = leading_digits(w);
        // Fewer than 20 digits keep the mantissa below 10^19, within 64 bits.
        if (16 + tail - has_point > 19) return false;
        m = 16 + tail;
        if (tail != 0) value = value * powers_of_ten[tail] + digits_value(w, tail);
        // Digits after a point are the fraction's.
        scale -= static_cast<int>(tail) & -static_cast<int>(has_point);
    }
    if (m != r.length) {
        // The rest of the token must be an e, perhaps a sign, and 1 to 3
        // digits: their count comes from the token's length, and one word
        // both checks them and gives their value.
        const char* after = r.q + m;
        unsigned char sign = static_cast<unsigned char>(after[1]);
        unsigned signed_exponent = signs.of[sign];
        unsigned d = r.length - m - 1 - signed_exponent;
        uint64_t w = load_word(after + 1 + signed_exponent);
        // Masked to two bits only to keep the shifts defined: d outside 1 to 3 is refused.
        unsigned bits = 8 * (d & 3);
        uint64_t not_digits = non_digit_bytes(w) & ((uint64_t{1} << bits) - 1);
        if (((*after | 0x20) != 'e') | (d - 1 >= 3) | (not_digits != 0)) return false;
        // The d digits at the top of four bytes, then summed in pairs.
        uint64_t x = (w << (32 - bits)) & 0x0F0F0F0F;
        x = (x * 2561) >> 8 & 0x00FF00FF;
        int exponent = static_cast<int>((x * 6553601) >> 16 & 0xFFFF);
        scale += sign == '-' ? -exponent : exponent;
    }
    // A zero mantissa comes out as a zero of the sign.
    return short_decimal_value(value, scale, r.negative, out);
}

// A real token [p, end) (the byte at end white space, the byte before p the
// white space before the token): an optional sign, at most 19 digits with
// perhaps a point among the first 16 bytes after the sign, then perhaps an
// exponent of 1 to 3 digits. Where the mantissa stops comes from the token's
// length and the first e/E, so nothing scans for it; one shuffle chosen by
// the point and that length leaves the point out and lines the digits up for
// the same pairwise sums as the integers, and finish_real does the rest, as
// for three reals at once. Takes the whole token with the value fscanf
// gives, or nothing.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline bool vector_real(const char* p, const char* end,
                                                                             const uint8_t* bytes, double& out) {
    real_start r = real_at(p, end);
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.q));
    const uint8_t* row = find_mantissa(r, point_bits(x, bytes), letter_bits(x, bytes));
    __m128i d = _mm_shuffle_epi8(_mm_sub_epi8(x, narrow(bytes, zero_byte)),
                                 _mm_load_si128(reinterpret_cast<const __m128i*>(row)));
    unsigned all_digits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, narrow(bytes, nine_byte)), d)));
    if (all_digits != 0xFFFF) return false;
    __m128i f = fours(d);
    __m128i eights = _mm_madd_epi16(_mm_packus_epi32(f, f), _mm_set1_epi32(0x00012710));
    uint64_t groups = static_cast<uint64_t>(_mm_cvtsi128_si64(eights));
    return finish_real(r, (groups & 0xFFFFFFFF) * 100000000 + (groups >> 32), out);
}

// The vector shape, or else the word scans, which must then end where the token does.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline bool token_real(const char* p, const char* end,
                                                                            const uint8_t* bytes, double& out) {
    if (vector_real(p, end, bytes, out)) [[likely]]
        return true;
    return quick_real(p, out) && p == end;
}

// The three reals of an entry at once, with the steps of vector_real that do
// not depend on one another's results done for all three together: the first
// two tokens in the lanes of one vector and the third in another, their
// points, letters and digits found and checked there, and the pairwise sums
// and the mantissas' 64-bit values made for all three by one chain. What is
// left per real is scalar: the digits beyond the 16th, the exponent
// and the conversion itself. Takes the three tokens exactly as three calls of
// vector_real would, or nothing: anything it refuses goes to them.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline bool vector_reals(const char* p, const token_spans& spans,
                                                                      double (&out)[3]) {
    const uint8_t* bytes = opaque_real_bytes();
    real_start r[3];
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) r[k] = real_at(p + spans.begin(5 + k), p + spans.end(5 + k));
    __m256i x01 =
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(r[1].q), reinterpret_cast<const __m128i*>(r[0].q));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r[2].q));
    // The points and letters of the first two, 16 bits a real, and of the third.
    unsigned points01 = point_bits(x01, bytes), points2 = point_bits(x2, bytes);
    unsigned letters01 = letter_bits(x01, bytes), letters2 = letter_bits(x2, bytes);
    unsigned points[3] = {points01, points01 >> 16, points2}, letters[3] = {letters01, letters01 >> 16, letters2};
    const uint8_t* rows[3];
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) rows[k] = find_mantissa(r[k], points[k], letters[k]);
    __m256i r01 = _mm256_shuffle_epi8(_mm256_sub_epi8(x01, wide(bytes, zero_byte)),
                                      _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(rows[1]),
                                                          reinterpret_cast<const __m128i*>(rows[0])));
    __m128i r2 = _mm_shuffle_epi8(_mm_sub_epi8(x2, narrow(bytes, zero_byte)),
                                  _mm_load_si128(reinterpret_cast<const __m128i*>(rows[2])));
    // A byte above 9 stays nonzero after a saturating subtract of 9.
    __m256i above_nine = _mm256_or_si256(_mm256_subs_epu8(r01, wide(bytes, nine_byte)),
                                         _mm256_zextsi128_si256(_mm_subs_epu8(r2, narrow(bytes, nine_byte))));
    // Low lane: the first real's two 8-digit groups, then the third's; high
    // lane: the second's, then zeros. Their values: first, third, second.
    __m256i f2 = _mm256_zextsi128_si256(fours(r2));
    __m256i groups = _mm256_madd_epi16(_mm256_packus_epi32(fours(r01), f2), _mm256_set1_epi32(0x00012710));
    __m256i v = values(groups);
    if (!_mm256_testz_si256(above_nine, above_nine)) return false;
    bool ok = finish_real(r[0], static_cast<uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(v))), out[0]);
    ok &= finish_real(r[1], static_cast<uint64_t>(_mm_cvtsi128_si64(_mm256_extracti128_si256(v, 1))), out[1]);
    ok &= finish_real(r[2], static_cast<uint64_t>(_mm_extract_epi64(_mm256_castsi256_si128(v), 1)), out[2]);
    return ok;
}

// The reals one at a time, each with the word scans behind it.
[[gnu::noinline]] __attribute__((target("avx2"))) bool reals_one_by_one(const char* p, const token_spans& spans,
                                                                        double (&out)[3]) {
    const uint8_t* bytes = opaque_real_bytes();
    bool ok = true;
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) ok &= token_real(p + spans.begin(5 + k), p + spans.end(5 + k), bytes, out[k]);
    return ok;
}

[[gnu::always_inline]] __attribute__((target("avx2"))) inline bool convert_numbers(const char* p,
                                                                                 const token_spans& spans,
                                                                                 script_entry& e) {
    int32_t kind_to_x[4], y, flag;
    double reals[3] = {};
    // Every conversion runs, whatever the others gave: no branch between them.
    bool ok = integer_tokens(p, spans, kind_to_x, y, flag);
    if (!vector_reals(p, spans, reals)) [[unlikely]] {
        // Into an array of their own: reals, whose address no call sees, can
        // stay in registers.
        double one_by_one[3];
        ok &= reals_one_by_one(p, spans, one_by_one);
        reals[0] = one_by_one[0];
        reals[1] = one_by_one[1];
        reals[2] = one_by_one[2];
    }
    if (!ok) return false;
    e.kind = kind_to_x[0];
    e.time = kind_to_x[1];
    e.d = kind_to_x[2];
    e.x = kind_to_x[3];
    e.y = y;
    e.angle = reals[0];
    e.zx = reals[1];
    e.zy = reals[2];
    e.flag = flag;
    return true;
}

}  // namespace

__attribute__((target("avx2"))) bool convert_entry_numbers_avx2(const char* p, const token_spans& spans,
                                                                 script_entry& e) {
    return convert_numbers(p, spans, e);
}

// The same conversion compiled for AVX-512VL, for the AVX-512 kernels: the
// same instructions, but with 32 vector registers and the mask registers the
// compiler keeps the conversion's vectors in registers rather than on the stack.
__attribute__((target("avx2,bmi2,avx512bw,avx512vl"))) bool convert_entry_numbers_avx512vl(const char* p,
                                                                                          const token_spans& spans,
                                                                                          script_entry& e) {
    return convert_numbers(p, spans, e);
}

__attribute__((target("avx2,bmi2"))) const char* split_and_convert_avx2(const char* p, token_spans& spans,
                                                                    script_entry& e) {
    unsigned after = split_tokens_with<avx2_spaces>(p, spans);
    if (after == 0 || !convert_numbers(p, spans, e)) return nullptr;
    return next_entry(p, after, spans);
}

}  // namespace cuekit::detail

