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

}  // namespace cuekit::testing
