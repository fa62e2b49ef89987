#pragma once

// The one generator of sample scripts, for the tests and (through
// cuekit-sample-script) the benchmark: seeded, so the same seed gives the
// same script everywhere.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cuekit/script_entry.h"

namespace cuekit::testing {

// A script as text, with the entries the C library reads from it.
struct sample_script {
    std::string text;
    std::vector<script_entry> entries;
};

// The entry line printf writes for the entry.
std::string printed_line(const script_entry& entry);

// Entry lines as the suite writes them. Kinds and times crowd round the filters'
// bounds and the ends of the 32-bit range; reals run from subnormals to 1e300,
// with signed zeros, infinities and not-a-number values among them.
sample_script canonical_script(std::uint64_t seed, std::size_t count);

// Entry lines like those the generators write (small reals, kinds 0 to 12,
// times stepping over the filters' bounds): the bulk of a real script.
sample_script suite_like_script(std::uint64_t seed, std::size_t count);

// The same kind of entries in every other text fscanf accepts for them: signs,
// leading zeros, exponents, hexadecimal reals, tabs, carriage returns, entries
// split over lines and several on one line. The text ends in white space.
sample_script messy_script(std::uint64_t seed, std::size_t count);

// Two of the mutations the tests make to a script, each from a place `at` on:
// the first blank (or, with blank false, line feed) turned into the other;
// and the text after the first blank, up to the next blank or line feed,
// replaced by number() (called only where there is such a blank).
inline void swap_blank_and_line_feed(std::string& text, std::size_t at, bool blank) {
    std::size_t p = text.find_first_of(blank ? " " : "\n", at);
    if (p != std::string::npos) text[p] = text[p] == ' ' ? '\n' : ' ';
}

template <class Number>
void replace_number(std::string& text, std::size_t at, Number number) {
    std::size_t p = text.find(' ', at);
    if (p == std::string::npos) return;
    std::size_t q = text.find_first_of(" \n", p + 1);
    text.replace(p + 1, (q == std::string::npos ? text.size() : q) - p - 1, number());
}

}  // namespace cuekit::testing
