#pragma once

#include <string>

namespace cuekit::bench {

// Compares two files byte for byte. Returns empty when they are the same;
// otherwise where they first differ, with the two lines there.
std::string first_difference(const std::string& ours_path, const std::string& reference_path);

}  // namespace cuekit::bench
