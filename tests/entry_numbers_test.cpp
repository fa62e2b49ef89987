// The vector conversion of an entry's nine numbers (the AVX2 kernels) against
// sscanf, token by token: what it converts has fscanf's value, and what it
// must take it takes.

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "cuekit/input_stream.h"
#include "cuekit/script_entry.h"
#include "entry_fields.h"
#include "kernels/dispatch.h"
#include "read/numbers/entry_numbers.h"
#include "read/token_split.h"

namespace {

using cuekit::script_entry;

using entry_fields::int_field;
using entry_fields::integer_field;
using entry_fields::real_field;

// What the library makes of a token taken on its own: whether fscanf's
// conversion takes exactly its bytes, and the value.
struct library_reading {
    bool whole = false;
    int32_t int_value = 0;
    double real_value = 0;
};

library_reading read_int(const std::string& token) {
    library_reading r;
    int used = -1;
    if (std::sscanf(token.c_str(), "%d%n", &r.int_value, &used) == 1 && used == static_cast<int>(token.size())) {
        // Our range rule: the digits' value, leading zeros aside, lies in 32 bits.
        long long v = 0;
        std::size_t i = token[0] == '+' || token[0] == '-' ? 1 : 0;
        for (; i < token.size() && v <= 1LL << 40; ++i) v = v * 10 + (token[i] - '0');
        r.whole = v <= (token[0] == '-' ? 2147483648LL : 2147483647LL);
    }
    return r;
}

library_reading read_real(const std::string& token) {
    library_reading r;
    int used = -1;
    r.whole = std::sscanf(token.c_str(), "%lf%n", &r.real_value, &used) == 1 && used == static_cast<int>(token.size()) &&
              std::isfinite(r.real_value);
    return r;
}

// Up to 16 bytes of an optional sign and digits: what the vector conversion
// must take itself rather than leave to the word scans.
bool vector_integer_shape(const std::string& t) {
    std::size_t s = t[0] == '+' || t[0] == '-' ? 1 : 0;
    if (t.size() > 16 || t.size() <= s) return false;
    for (std::size_t i = s; i < t.size(); ++i) if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

// A real the word scans always take: an optional sign, at most 8 digits on
// either side of an optional point, at least one digit.
bool plain_real_shape(const std::string& t) {
    std::size_t i = t[0] == '+' || t[0] == '-' ? 1 : 0;
    std::size_t whole = 0, fraction = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++whole;
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++fraction;
    }
    return i == t.size() && whole + fraction > 0 && whole <= 8 && fraction <= 8;
}

// The nine tokens as one entry in a buffer laid out as the reader's window
// (the data, a '\0', then slack), converted by the vector conversion.
struct converted_entry {
    bool split = false;
    bool converted = false;
    bool written_when_refused = false;
    // The same conversion as compiled for the AVX-512 kernels gave another outcome.
    bool avx512_differs = false;
    script_entry entry{};
};

converted_entry convert(const std::vector<std::string>& tokens, const std::string& blank, std::size_t lead) {
    std::string text(lead, ' ');
    for (std::size_t i = 0; i < tokens.size(); ++i) text += (i == 0 ? "" : blank) + tokens[i];
    text += "\n1 2 3 4 5 6 7 8 9\n";
    std::vector<char> buffer(text.size() + 1 + cuekit::input_stream::slack + 256, '\0');
    std::memcpy(buffer.data(), text.data(), text.size());
    const char* p = buffer.data() + lead;
    converted_entry c;
    cuekit::detail::token_spans spans;
    c.split = cuekit::detail::sse2_kernels.split_tokens(p, spans) != 0;
    if (c.split) {
        const script_entry untouched{0x5eed, 0x5eed, 0x5eed, 0x5eed, 0x5eed, -1.5, -1.5, -1.5, 0x5eed};
        c.entry = untouched;
        c.converted = cuekit::detail::convert_entry_numbers_avx2(p, spans, c.entry);
        c.written_when_refused = !c.converted && std::memcmp(&c.entry, &untouched, sizeof c.entry) != 0;
        if (cuekit::detail::processor_runs(cuekit::detail::avx512_kernels)) {
            script_entry wide = untouched;
            bool converted = cuekit::detail::convert_entry_numbers_avx512vl(p, spans, wide);
            c.avx512_differs = converted != c.converted;
            for (int i = 0; i < 9; ++i) {
                c.avx512_differs |= integer_field(i) ? int_field(wide, i) != int_field(c.entry, i)
                                                     : std::bit_cast<uint64_t>(real_field(wide, i)) !=
                                                           std::bit_cast<uint64_t>(real_field(c.entry, i));
            }
        }
    }
    return c;
}

std::string shown_entry(const std::vector<std::string>& tokens) {
    std::string s;
    for (const std::string& t : tokens) s += "[" + t + "] ";
    return s;
}

// Holds one conversion to the library: a converted entry has every field as
// fscanf reads it, and an entry of the shapes the vector code takes must be
// converted. Returns false after reporting a fault.
bool agrees(const std::vector<std::string>& tokens, const std::string& blank = " ", std::size_t lead = 0) {
    converted_entry c = convert(tokens, blank, lead);
    if (!c.split) return true;  // longer than the split's reach: never converted this way
    if (c.written_when_refused) {
        ADD_FAILURE() << "a refused entry was written: " << shown_entry(tokens);
        return false;
    }
    if (c.avx512_differs) {
        ADD_FAILURE() << "the conversion compiled for AVX-512VL differs: " << shown_entry(tokens);
        return false;
    }
    bool all_whole = true, all_vector = true;
    for (int i = 0; i < 9; ++i) {
        const std::string& t = tokens[static_cast<std::size_t>(i)];
        library_reading want = integer_field(i) ? read_int(t) : read_real(t);
        all_whole &= want.whole;
        all_vector &= integer_field(i) ? vector_integer_shape(t) : plain_real_shape(t);
        if (!c.converted || !want.whole) continue;
        bool same = integer_field(i) ? int_field(c.entry, i) == want.int_value
                                     : std::bit_cast<uint64_t>(real_field(c.entry, i)) ==
                                           std::bit_cast<uint64_t>(want.real_value);
        if (!same) {
            ADD_FAILURE() << shown_entry(tokens) << "field " << i << ": fscanf "
                          << (integer_field(i) ? std::to_string(want.int_value) : std::to_string(want.real_value))
                          << ", converted "
                          << (integer_field(i) ? std::to_string(int_field(c.entry, i))
                                               : std::to_string(real_field(c.entry, i)));
            return false;
        }
    }
    if (c.converted && !all_whole) {
        ADD_FAILURE() << shown_entry(tokens) << "converted, but not every token is wholly a number in range";
        return false;
    }
    if (!c.converted && all_whole && all_vector) {
        ADD_FAILURE() << shown_entry(tokens) << "refused, though every token is of the shapes taken";
        return false;
    }
    return true;
}

// The entry with token t in integer field f and plain numbers elsewhere.
std::vector<std::string> with_integer(int f, const std::string& t) {
    std::vector<std::string> tokens = {"1", "-22", "+333", "4444", "05", "6.5", "-7.25e+01", "0.125", "9"};
    tokens[static_cast<std::size_t>(f)] = t;
    return tokens;
}

constexpr int integer_fields[] = {0, 1, 2, 3, 4, 8};

class VectorNumbers : public testing::Test {
protected:
    void SetUp() override {
        if (!cuekit::detail::processor_runs(cuekit::detail::avx2_kernels)) {
            GTEST_SKIP() << "not run: the avx2 kernels (this processor lacks them), the only ones with the vector conversion";
        }
    }
};

// Past 16 bytes every length the split's reach allows, each of which has its
// own shuffle row.
TEST_F(VectorNumbers, IntegersOfEveryLengthSignAndLeadingZeros) {
    for (int length = 1; length <= 100; ++length) {
        for (const char* sign : {"", "+", "-"}) {
            int digits = length - static_cast<int>(std::strlen(sign));
            if (digits < 1) continue;
            std::vector<std::string> forms = {std::string(static_cast<std::size_t>(digits), '9'),
                                              std::string(static_cast<std::size_t>(digits - 1), '0') + "7",
                                              "1" + std::string(static_cast<std::size_t>(digits - 1), '0')};
            for (const std::string& d : forms) {
                for (int f : integer_fields) {
                    if (!agrees(with_integer(f, sign + d))) return;
                }
            }
        }
    }
}

TEST_F(VectorNumbers, IntegersAtTheRangeBounds) {
    const char* bounds[] = {"2147483647",       "2147483648",        "-2147483648",        "-2147483649",
                            "+2147483647",      "+2147483648",       "0002147483647",      "-0002147483648",
                            "-00002147483649",  "4294967295",        "4294967296",         "-4294967296",
                            "9999999999999999", "-9999999999999999", "+000000000000000",   "-0",
                            "0000000000000000", "00000000000000000", "-000000000000002147483648"};
    for (const char* b : bounds) {
        for (int f : integer_fields) {
            if (!agrees(with_integer(f, b))) return;
        }
    }
}

// Every byte that is not a digit, at every position of a token, and signs
// alone or doubled.
TEST_F(VectorNumbers, NonDigitsAtEveryPosition) {
    const std::string base = "-123456789012345";
    for (std::size_t length = 1; length <= base.size(); ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (int c = 1; c < 256; ++c) {
                bool blank = c == ' ' || (c >= '\t' && c <= '\r');
                if (blank || (c >= '0' && c <= '9')) continue;
                std::string t = base.substr(0, length);
                t[at] = static_cast<char>(c);
                if (!agrees(with_integer(static_cast<int>(at % 6 == 5 ? 8 : at % 6), t))) return;
            }
        }
    }
    for (const char* t : {"-", "+", "--1", "+-1", "-+1", "1-", "1+", "-1-"}) {
        for (int f : integer_fields) {
            if (!agrees(with_integer(f, t))) return;
        }
    }
}

// The reals are the word scans' to take, but the entry is converted only
// when each of them ends where its token does.
TEST_F(VectorNumbers, RealsTakenOnlyWhole) {
    const char* reals[] = {"1.5", "-.5", "+5.", "0000001", "-0", "1e5", "1E+05", "2.858555e-01", "-1.6988481855E+02",
                           "0.26272560173793086", "9007199254740993", "12345678901234567890", "1e", "1e+", "1e5e3",
                           "1.5.3", "1-2", "+-1", ".", "-", "0x1p3", "inf", "-nan", "1e999", "1e-999", "5e-324x",
                           "0.000000000000000000000000000001"};
    for (const char* r : reals) {
        for (int f : {5, 6, 7}) {
            std::vector<std::string> tokens = {"1", "-22", "+333", "4444", "05", "6.5", "-7.25e+01", "0.125", "9"};
            tokens[static_cast<std::size_t>(f)] = r;
            if (!agrees(tokens)) return;
        }
    }
}

// Reals at the edges of what the vector conversion decides itself: no digit
// before an exponent of any size (the scale it is given stays out of range
// whatever the exponent adds), zeros of either sign, scales at the bounds of
// the short conversion and past them, 19 and 20 digits, and values that fall
// to denormals or overflow.
TEST_F(VectorNumbers, RealsAtTheEdgesOfTheShortConversion) {
    const char* reals[] = {".e5", "+.e-100", "-.E-999", ".e+027", "-.e-27", ".e0", "+.E+999", "+.5e-3", "-.5E+3",
                           "-0", "+0", "-0.0e-999", "-.0e+999", "0e999", "-00000000000000000000e5",
                           "1e-27", "-1e27", "1e-28", "1e28", "9999999999999999999e-27", "9999999999999999999e27",
                           "-999999999999999999.9e-26", "99999999999999999999", "1.9999999999999999999",
                           "4.9e-324", "2.4703282292062327e-324", "2.2250738585072014e-308", "1.7976931348623157e308",
                           "1.7976931348623159e308", "123456789012.34e+999", "1.5e-999"};
    for (const char* r : reals) {
        for (int f : {5, 6, 7}) {
            std::vector<std::string> tokens = {"1", "-22", "+333", "4444", "05", "6.5", "-7.25e+01", "0.125", "9"};
            tokens[static_cast<std::size_t>(f)] = r;
            if (!agrees(tokens)) return;
        }
    }
}

// The entry with token t in real field f and plain numbers elsewhere.
std::vector<std::string> with_real(int f, const std::string& t) {
    std::vector<std::string> tokens = {"1", "-22", "+333", "4444", "05", "6.5", "-7.25e+01", "0.125", "9"};
    tokens[static_cast<std::size_t>(f)] = t;
    return tokens;
}

// Reals of 1 to 21 digits with the point before each of them, after the
// last, or absent, a sign or none, and an exponent of 0 to 4 digits: the
// mantissa's length decides which bytes are taken, so every length meets
// every point position and every exponent form.
TEST_F(VectorNumbers, RealsOfEveryDigitCountPointAndExponent) {
    std::mt19937_64 rng(5303);
    const char* exponents[] = {"", "e", "E+", "e-", "e0", "e7", "E-9", "e+05", "e-22", "e27", "e-123", "e+0308", "e0001"};
    for (std::size_t digits = 1; digits <= 21; ++digits) {
        std::vector<std::string> bodies = {std::string(digits, '9'), std::string(digits - 1, '0') + "1"};
        std::string random;
        for (std::size_t i = 0; i < digits; ++i) random += static_cast<char>('0' + rng() % 10);
        bodies.push_back(random);
        for (const std::string& body : bodies) {
            for (std::size_t point = 0; point <= digits + 1; ++point) {
                std::string mantissa = point > digits ? body : body.substr(0, point) + "." + body.substr(point);
                for (const char* sign : {"", "-", "+"}) {
                    for (const char* exponent : exponents) {
                        int f = 5 + static_cast<int>(rng() % 3);
                        if (!agrees(with_real(f, sign + mantissa + exponent))) return;
                    }
                }
            }
        }
    }
}

// Mantissas about 2^53, where a double stops holding every integer, and
// about the halfway points the long double step has to refuse.
TEST_F(VectorNumbers, RealsAboutTwoToTheFiftyThird) {
    for (const char* body : {"9007199254740991", "9007199254740992", "9007199254740993", "9007199254740994",
                             "9007199254740995", "18014398509481983", "18014398509481985", "9223372036854775807",
                             "9999999999999999999", "1000000000000000001", "4503599627370497"}) {
        std::string b = body;
        for (std::size_t point = 0; point <= b.size(); ++point) {
            std::string mantissa = b.substr(0, point) + "." + b.substr(point);
            for (const char* exponent : {"", "e-5", "e+3", "e-22"}) {
                if (!agrees(with_real(6, mantissa + exponent)) || !agrees(with_real(7, "-" + mantissa + exponent)))
                    return;
            }
        }
        if (!agrees(with_real(5, b))) return;
    }
}

// Every byte that is not white space in place of each byte of each base, the
// real put in the place (0 to 2) that place_of picks from the position and
// the byte; false at the first disagreement.
template <class Place>
bool agrees_with_any_byte_at_every_position(std::initializer_list<std::string> bases, Place place_of) {
    for (const std::string& base : bases) {
        for (std::size_t at = 0; at < base.size(); ++at) {
            for (int c = 1; c < 256; ++c) {
                bool blank = c == ' ' || (c >= '\t' && c <= '\r');
                if (blank) continue;
                std::string t = base;
                t[at] = static_cast<char>(c);
                if (!agrees(with_real(5 + static_cast<int>(place_of(at, c) % 3), t))) return false;
            }
        }
    }
    return true;
}

// Every byte that is not white space in place of each byte of typical reals.
TEST_F(VectorNumbers, RealsWithAnyByteAtEveryPosition) {
    agrees_with_any_byte_at_every_position(
        {"-1.6988481855E+02", "0.26272560173793086", "+0.318852822", "2.858555e-01"},
        [](std::size_t at, int) { return at; });
}

// Reals of unlike shapes side by side: the three are read together,
// so each shape is tried in each of the three places, beside neighbours that
// are taken (of other lengths, points and exponents) and beside ones that are
// refused and go to the word scans or the full rules.
constexpr const char* real_shapes[] = {
    "0",
    "-7",
    "+.5",
    "5.",
    "-0",
    "+0.0",
    "-0.0e5",
    "-0e25",
    "-0e-30",
    "0.293",
    "-470.045",
    "+0.318852822",
    "-13.262875328",
    "3.118176e-01",
    "-1.6988481855E+02",
    "1.6988481855E+02",
    "0.26272560173793086",
    "-0.26272560173793086",
    "123456789012345.6",
    "1234567890123456",
    "-1234567890123456",
    "12345678901234567",
    "9007199254740993",
    "9007199254740993e-3",
    "1234567890123456789",
    "12345678901234567890",
    "0.0000000000000000001",
    "1.5e22",
    "1.5e-22",
    "1e23",
    "1e-23",
    "7e27",
    "7e-28",
    "1.000000000000000e1",
    "1.0000000000000000e1",
    "123456789012345e-5",
    "1234567890123456e-5",
    "12345678901234567e+5",
    "1.5e",
    "1.5e+",
    "1.5e1234",
    "1.5e1.5",
    "1.5ee5",
    "e5",
    ".e5",
    ".",
    "-",
    "+-1",
    "1.5.",
    "1..5",
    "0x10",
    "inf",
    "-nan",
    "1e999",
    "12345678901234567890123456789012345",
    "1.2345678901234567890123456789012345",
    "0.00000000000000000000000000000001",
};

TEST_F(VectorNumbers, RealsOfEveryShapeInEveryPlaceBesideEveryOther) {
    std::vector<std::string> shapes(std::begin(real_shapes), std::end(real_shapes));
    const std::size_t count = shapes.size();
    for (std::size_t a = 0; a < count; ++a) {
        for (std::size_t b = 0; b < count; ++b) {
            // Every pair in the first two places, and a third that walks them all.
            std::vector<std::string> tokens = {"1", "-22", "+333", "4444", "05",
                                               shapes[a], shapes[b], shapes[(a + 3 * b) % count], "9"};
            if (!agrees(tokens)) return;
            // The same three turned about, so each meets the others in every place.
            std::swap(tokens[5], tokens[7]);
            if (!agrees(tokens)) return;
            std::swap(tokens[5], tokens[6]);
            if (!agrees(tokens, "\t", 3)) return;
        }
    }
}

// Reals of 1 to 21 digits with the point at every place or absent, in each
// of the three places, the other two of other lengths: which bytes each
// takes is decided by its own length, point and exponent only.
TEST_F(VectorNumbers, RealsOfEveryLengthAndPointInEachPlace) {
    std::mt19937_64 rng(8117);
    const char* exponents[] = {"", "e5", "E-05", "e+022", "e-1"};
    for (std::size_t digits = 1; digits <= 21; ++digits) {
        std::string body;
        for (std::size_t i = 0; i < digits; ++i) body += static_cast<char>('1' + (i * 7 + digits) % 9);
        for (std::size_t point = 0; point <= digits + 1; ++point) {
            std::string mantissa = point > digits ? body : body.substr(0, point) + "." + body.substr(point);
            for (const char* sign : {"", "-", "+"}) {
                for (const char* exponent : exponents) {
                    for (int f = 5; f <= 7; ++f) {
                        std::vector<std::string> tokens = {"1", "-22", "+333", "4444", "05", "", "", "", "9"};
                        for (int g = 5; g <= 7; ++g) {
                            tokens[static_cast<std::size_t>(g)] =
                                real_shapes[rng() % (sizeof real_shapes / sizeof real_shapes[0])];
                        }
                        tokens[static_cast<std::size_t>(f)] = sign + mantissa + exponent;
                        if (!agrees(tokens)) return;
                    }
                }
            }
        }
    }
}

// Every exponent of 1 to 3 digits, written with and without leading zeros and
// a sign, in each place: its value moves the scale into the range converted
// here or out of it, to the word scans.
TEST_F(VectorNumbers, RealsWithEveryShortExponent) {
    for (int exponent = 0; exponent <= 999; ++exponent) {
        std::string digits = std::to_string(exponent);
        std::vector<std::string> forms = {digits};
        if (digits.size() < 3) forms.push_back(std::string(3 - digits.size(), '0') + digits);
        for (const std::string& d : forms) {
            for (const char* sign : {"", "+", "-"}) {
                int f = 5 + exponent % 3;
                std::string letter = exponent % 2 == 0 ? "e" : "E";
                if (!agrees(with_real(f, "12.5" + letter + sign + d)) ||
                    !agrees(with_real(5 + (f - 4) % 3, "-0.000271828" + letter + sign + d)))
                    return;
            }
        }
    }
}

// Any byte but white space at every position of reals whose mantissa or
// exponent ends about the 16th byte, in each of the three places.
TEST_F(VectorNumbers, RealsAboutSixteenBytesWithAnyByteAtEveryPosition) {
    agrees_with_any_byte_at_every_position({"-1.6988481855E+02", "1.6988481855E+02", "123456789012345.6",
                                            "-1234567890123456", "12345678901234567", "0.26272560173793086",
                                            "1.5e-05"},
                                           [](std::size_t at, int c) { return at + static_cast<std::size_t>(c); });
}

// Random entries whose three reals are drawn separately, of the shapes of messy
// text and near them, at every offset and with all kinds of blanks between.
TEST_F(VectorNumbers, RandomRealsAgreeWithFscanf) {
    std::mt19937_64 rng(9241);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
    auto real = [&]() {
        std::string s = pick(10) < 4 ? (pick(2) == 0 ? "-" : "+") : "";
        int whole = pick(4) == 0 ? 0 : 1 + pick(pick(5) == 0 ? 18 : 4);
        for (int i = 0; i < whole; ++i) s += static_cast<char>('0' + pick(10));
        if (pick(8) != 0) {
            s += '.';
            int fraction = pick(pick(3) == 0 ? 20 : 10);
            for (int i = 0; i < fraction; ++i) s += static_cast<char>('0' + pick(10));
        }
        if (pick(4) == 0) {
            s += pick(2) == 0 ? "e" : "E";
            if (pick(3) != 0) s += pick(2) == 0 ? "-" : "+";
            int n = pick(6) == 0 ? pick(5) : 1 + pick(3);
            for (int i = 0; i < n; ++i) s += static_cast<char>('0' + pick(10));
        }
        if (s.empty()) s = "0";
        if (pick(40) == 0) s[static_cast<std::size_t>(pick(static_cast<int>(s.size())))] = "+-.eE0x/:"[pick(9)];
        return s;
    };
    static const char* blanks[] = {" ", "\t", "  ", "\n", " \r\n"};
    for (int k = 0; k < 300000; ++k) {
        std::vector<std::string> tokens = {"1", "-22", "+333", "4444", "05", real(), real(), real(), "9"};
        if (!agrees(tokens, blanks[pick(5)], static_cast<std::size_t>(pick(32)))) return;
    }
}

// Random entries of integers mostly of the shapes taken, some just outside
// them, at every offset and with all kinds of blanks between.
TEST_F(VectorNumbers, RandomIntegersAgreeWithFscanf) {
    std::mt19937_64 rng(6061);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
    auto integer = [&]() {
        std::string s = pick(10) < 3 ? (pick(2) == 0 ? "-" : "+") : "";
        int zeros = pick(10) < 3 ? pick(12) : 0;
        s += std::string(static_cast<std::size_t>(zeros), '0');
        int n = 1 + pick(pick(4) == 0 ? 12 : 6);
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + pick(10));
        if (pick(50) == 0) s[static_cast<std::size_t>(pick(static_cast<int>(s.size())))] = "+-.eEx/:"[pick(8)];
        if (pick(200) == 0) s = pick(2) == 0 ? "-2147483648" : "2147483648";
        return s;
    };
    static const char* blanks[] = {" ", "\t", "  ", "\n", " \r\n"};
    static const char* reals[] = {"6.5", "-7.25e+01", "0.125", "1", "-0", "+.5", "3.", "1e5"};
    int entries = 400000;
    for (int k = 0; k < entries; ++k) {
        std::vector<std::string> tokens(9);
        for (int i = 0; i < 9; ++i) tokens[static_cast<std::size_t>(i)] = integer_field(i) ? integer() : reals[pick(8)];
        if (!agrees(tokens, blanks[pick(5)], static_cast<std::size_t>(pick(32)))) return;
    }
}

}  // namespace

