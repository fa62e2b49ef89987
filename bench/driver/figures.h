#pragma once

#include <cstdint>
#include <string>

namespace cuekit::bench {

// How sizes and counts are shown: MB are 10^6 bytes, KB of memory are 1024 bytes.
std::string format(const char* pattern, double value);
std::string megabytes(std::uint64_t bytes);
std::string kilobytes(long kb);
std::string grouped(std::uint64_t n);  // 1000000 -> 1,000,000

}  // namespace cuekit::bench
