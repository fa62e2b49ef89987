#pragma once

// Counting line feeds in bytes that leave the reader's buffer, so that a
// failure can be placed on its line however long ago the line began.

#include <cstdint>

namespace cuekit::detail {

// The line feeds in [p, end), with SSE2 (or a word at a time without it).
std::uint64_t count_newlines(const char* p, const char* end);

// The same with AVX2, for processors that have it.
std::uint64_t count_newlines_avx2(const char* p, const char* end);

}  // namespace cuekit::detail
