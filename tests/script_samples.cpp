// The sample scripts of the tests and the benchmark (script_samples.h).

#include "script_samples.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <stdexcept>

namespace cuekit::testing {

namespace {

using random_source = std::mt19937_64;

// Takes one draw from the engine for a value from 0 to n - 1. n must not be zero, as it is the
// divisor. The standard fixes the sequence of mt19937_64 but not that of its distributions, hence
// the plain remainder.
std::size_t pick(random_source& random, std::size_t n) { return static_cast<std::size_t>(random() % n); }

// Four ways with equal odds: a listed mark, any 32 bits at all, -5000 to 24999, or 0 to 39. The
// small range makes equal values frequent.
int32_t near_bounds(random_source& random) {
    static const int32_t marks[] = {0, 1, -1, 7998, 7999, 8000, 8001, 14299, 14300, 14301, 9, 10, 11,
                                    INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};
    switch (pick(random, 4)) {
        case 0: return marks[pick(random, std::size(marks))];
        case 1: return static_cast<int32_t>(static_cast<uint32_t>(random()));
        case 2: return static_cast<int32_t>(pick(random, 30000)) - 5000;
        default: return static_cast<int32_t>(pick(random, 40));
    }
}

// Cases 0 to 9 come up once in twelve draws each, the default twice in twelve, giving an ordinary
// number from -100 up to but not including 100.
double some_real(random_source& random) {
    switch (pick(random, 12)) {
        case 0: return 0.0;
        case 1: return -0.0;
        case 2: return std::numeric_limits<double>::denorm_min() * static_cast<double>(pick(random, 1000) + 1);
        // The shift leaves 53 random bits, as many as a double holds exactly, so ldexp scales them
        // without rounding.
        case 3: return std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(pick(random, 60)));
        // The exponent runs from -40 to 859, so the magnitude stays below 2^912: at most 275
        // digits before the point, which the 512 bytes in real_text hold.
        case 4: return -std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(pick(random, 900)) - 40);
        case 5: return 1e20;
        case 6: return pick(random, 2) ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
        case 7: return pick(random, 2) ? std::nan("") : -std::nan("");
        // An odd multiple of 1/128 has exactly seven decimals and ends in 5: 0.0078125 lies
        // halfway between 0.007812 and 0.007813.
        case 8: return 0.0078125 * static_cast<double>(pick(random, 64));  // ties of the sixth decimal
        // %f prints this as -0.000000, which reads back as negative zero.
        case 9: return -0.0000004;
        default: return (static_cast<double>(random() >> 11) / 9007199254740992.0 - 0.5) * 200.0;
    }
}

// Each field draws in its own statement, so the order here is part of what a seed means: moving or
// adding a draw changes the entries that follow.
script_entry some_entry(random_source& random) {
    script_entry e;
    e.kind = near_bounds(random);
    e.time = near_bounds(random);
    e.d = near_bounds(random);
    e.x = static_cast<int32_t>(pick(random, 101)) - 50;
    e.y = near_bounds(random);
    e.angle = some_real(random);
    e.zx = some_real(random);
    e.zy = some_real(random);
    e.flag = static_cast<int32_t>(pick(random, 3)) - 1;
    return e;
}

std::string integer_text(random_source& random, int32_t value) {
    char text[64];
    switch (pick(random, 5)) {
        case 0: std::snprintf(text, sizeof text, "%+d", value); break;
        case 1:
            // The magnitude is taken in unsigned arithmetic because negating INT32_MIN as an int
            // would overflow; it becomes -0002147483648.
            if (value < 0) std::snprintf(text, sizeof text, "-000%u", 0u - static_cast<uint32_t>(value));
            else std::snprintf(text, sizeof text, "00%d", value);
            break;
        default: std::snprintf(text, sizeof text, "%d", value); break;
    }
    return text;
}

// Several of the forms drop digits (%.3f turns 0.0004 into 0.000), so the text may stand for
// another number than value. The caller has to take the expected entry from read_back.
std::string real_text(random_source& random, double value) {
    char text[512];
    if (std::isnan(value)) {
        static const char* forms[] = {"nan", "NaN", "NAN"};
        std::snprintf(text, sizeof text, "%s%s", std::signbit(value) ? "-" : (pick(random, 2) ? "+" : ""),
                      forms[pick(random, std::size(forms))]);
        return text;
    }
    if (std::isinf(value)) {
        static const char* forms[] = {"inf", "INF", "infinity", "Infinity"};
        std::snprintf(text, sizeof text, "%s%s", value < 0 ? "-" : "", forms[pick(random, std::size(forms))]);
        return text;
    }
    switch (pick(random, 7)) {
        case 0: std::snprintf(text, sizeof text, "%.17g", value); break;
        case 1: std::snprintf(text, sizeof text, "%a", value); break;
        case 2: std::snprintf(text, sizeof text, "%+.20e", value); break;
        case 3: std::snprintf(text, sizeof text, "%.3f", value); break;
        case 4: std::snprintf(text, sizeof text, "%E", value); break;
        case 5:
            // Whole numbers below a million get a leading zero and a bare point: 5 becomes 05. and
            // -0.0 becomes -00. The sign is printed apart so that the zero can follow it, and
            // signbit sees the minus of -0.0, which a comparison with zero would miss.
            if (std::fabs(value) < 1e6 && value == std::trunc(value)) {
                std::snprintf(text, sizeof text, "%s0%.0f.", std::signbit(value) ? "-" : "", std::fabs(value));
            } else {
                std::snprintf(text, sizeof text, "%.12g", value);
            }
            break;
        default: std::snprintf(text, sizeof text, "%f", value); break;
    }
    return text;
}

const char* some_space(random_source& random) {
    // The single blank is listed three times to make it a quarter of the picks.
    static const char* spaces[] = {" ", " ", " ", "  ", "\t", "\n", "\r\n", " \t ", "\n\n", "\v", "\f", " \r\n\n\t"};
    return spaces[pick(random, std::size(spaces))];
}

// The C library's reading of one entry's text, so that the expected values come
// from the oracle rather than from the generator's intentions.
script_entry read_back(const std::string& text) {
    script_entry e{};
    int n = std::sscanf(text.c_str(), "%d %d %d %d %d %lf %lf %lf %d", &e.kind, &e.time, &e.d, &e.x, &e.y, &e.angle,
                        &e.zx, &e.zy, &e.flag);
    // sscanf returns how many fields it converted. Fewer than nine means the generator made a bad
    // text, and throwing stops it before wrong expectations reach a test.
    if (n != 9) throw std::logic_error("generated an entry that does not read: " + text);
    return e;
}

// The stored entry is the printed line read again, not e itself: an angle of 1/3 is kept as
// 0.333333.
void add_printed(sample_script& script, const script_entry& e) {
    std::string line = printed_line(e);
    script.entries.push_back(read_back(line));
    script.text += line;
}

}  // namespace

std::string printed_line(const script_entry& e) {
    // Room for any entry: the longest double takes 317 characters under %f and an integer at most
    // 11, about 1030 in all, so n is the true length of the line.
    char line[2048];
    int n = std::snprintf(line, sizeof line, "%d %d %d %d %d %f %f %f %d\n", e.kind, e.time, e.d, e.x, e.y, e.angle, e.zx,
                          e.zy, e.flag);
    return std::string(line, static_cast<std::size_t>(n));
}

sample_script canonical_script(std::uint64_t seed, std::size_t count) {
    random_source random(seed);
    sample_script script;
    for (std::size_t i = 0; i < count; ++i) {
        add_printed(script, some_entry(random));
    }
    return script;
}

sample_script suite_like_script(std::uint64_t seed, std::size_t count) {
    random_source random(seed);
    sample_script script;
    for (std::size_t i = 0; i < count; ++i) {
        script_entry e;
        e.kind = static_cast<int32_t>(pick(random, 13));
        // Times climb evenly from 0 towards 20000, each shifted by -1, 0 or 1. With 500 entries
        // the step is 40, and entry 200 lands on 7999, 8000 or 8001.
        e.time = static_cast<int32_t>(i * 20000 / (count == 0 ? 1 : count)) + static_cast<int32_t>(pick(random, 3)) - 1;
        e.d = 40;
        e.x = static_cast<int32_t>(pick(random, 101)) - 50;
        e.y = static_cast<int32_t>(pick(random, 101)) - 50;
        // Above -100 and up to zero; the two reals below lie between 0.26 and 0.34.
        e.angle = -static_cast<double>(random() >> 11) / 9007199254740992.0 * 100.0;
        e.zx = 0.26 + static_cast<double>(random() >> 11) / 9007199254740992.0 * 0.08;
        e.zy = 0.26 + static_cast<double>(random() >> 11) / 9007199254740992.0 * 0.08;
        e.flag = static_cast<int32_t>(pick(random, 2));
        add_printed(script, e);
    }
    return script;
}

// Spells each field at random, joins the nine with random white space, and records what sscanf
// makes of the result.
sample_script messy_script(std::uint64_t seed, std::size_t count) {
    random_source random(seed);
    sample_script script;
    for (std::size_t i = 0; i < count; ++i) {
        script_entry e = some_entry(random);
        // A braced list is evaluated left to right, so the fields draw in order.
        std::string fields[9] = {integer_text(random, e.kind), integer_text(random, e.time), integer_text(random, e.d),
                                 integer_text(random, e.x),    integer_text(random, e.y),    real_text(random, e.angle),
                                 real_text(random, e.zx),      real_text(random, e.zy),      integer_text(random, e.flag)};
        std::string entry;
        if (pick(random, 4) == 0) entry += some_space(random);
        for (int f = 0; f < 9; ++f) {
            entry += fields[f];
            if (f == 8) break;
            // An integer ends by itself before a sign, so nothing need separate them.
            bool joined = f < 4 && (fields[f + 1][0] == '-' || fields[f + 1][0] == '+') && pick(random, 3) == 0;
            if (!joined) entry += some_space(random);
        }
        script.entries.push_back(read_back(entry));
        script.text += entry;
        // Some white space must follow each entry, or a flag of 1 and a next kind of 23 would read
        // as 123.
        script.text += pick(random, 3) == 0 ? some_space(random) : "\n";
    }
    return script;
}

}  // namespace cuekit::testing
