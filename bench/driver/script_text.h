#pragma once

#include <cstdint>
#include <string>

namespace cuekit::bench {

struct text_size {
    std::uint64_t bytes = 0;
    std::uint64_t entries = 0;
};

// Entry lines exactly as the suite writes them: kinds 0 to 12, times mostly
// from 0 to 30000 (across both filters' bounds) with a few negative ones.
// Writes `entries` entries, or stops at the first entry that reaches
// `max_bytes` when that is not 0. Fixed seed: the same text on every run.
text_size write_canonical_script(const std::string& path, std::uint64_t entries, std::uint64_t max_bytes = 0);

// The same kind of entries in text that reads to them but is not canonical:
// plus signs, leading zeros, exponents, bare integers and fractions for reals,
// tabs and runs of blanks, CR-LF line ends, blank lines, entries split across
// lines and several entries on one line.
text_size write_messy_script(const std::string& path, std::uint64_t entries);

// A script for the repeater: canonical, times rising from 0 in steps of 25.
text_size write_repeater_script(const std::string& path, std::uint64_t entries);

}  // namespace cuekit::bench
