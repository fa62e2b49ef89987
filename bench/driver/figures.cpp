/*
 * Turns sizes and counts into short display text, with the unit and number of decimals picked by
 * magnitude.
 */
#include "figures.h"

#include <cstdio>

namespace cuekit::bench {

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string megabytes(std::uint64_t bytes) {
    double mb = static_cast<double>(bytes) / 1e6;
    return mb >= 1000 ? format("%.2f GB", mb / 1000) : format(mb >= 10 ? "%.0f MB" : "%.1f MB", mb);
}

std::string kilobytes(long kb) {
    return kb >= 10240 ? format("%.1f MB", static_cast<double>(kb) / 1024) : std::to_string(kb) + " KB";
}

std::string grouped(std::uint64_t n) {
    std::string digits = std::to_string(n);
    // Starting three digits from the end and moving left keeps insertions from shifting later
    // positions: 1234567 gets commas at 4, then 1.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), 1, ',');
    return digits;
}

}  // namespace cuekit::bench
