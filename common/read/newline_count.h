#pragma once

// Counting line feeds in bytes that leave the reader's buffer, so that a
// failure can be placed on its line however long ago the line began.

#include <cstdint>

namespace cuekit::detail {

// The line feeds in [p, end), with SSE2 (or a word at a time without it).
std::uint64_t count_newlines(const char* p, const char* end);

#if defined(__SSE2__)
// The same with AVX2, and with AVX-512BW, for processors that have them.
std::uint64_t count_newlines_avx2(const char* p, const char* end);
std::uint64_t count_newlines_avx512(const char* p, const char* end);
#endif

}  // namespace cuekit::detail
