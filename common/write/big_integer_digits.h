#pragma once

// The digits of the integer part of reals too large for 64 bits.

#include <cstdint>

namespace cuekit::detail {

// Writes the decimal digits of the integer m * 2^e (m > 0, 0 <= e <= 971, so
// the value is below 2^1024 and has at most 309 digits) at p and returns
// their end; the byte after the end may be stored over, for the caller to
// overwrite with what follows. Exact for every such value; meant for the
// doubles too large for the formatter's 64-bit path.
char* put_big_integer(char* p, uint64_t m, int e);

}  // namespace cuekit::detail
