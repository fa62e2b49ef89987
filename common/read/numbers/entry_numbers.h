#pragma once

// Converting the nine numbers of an entry whose tokens split_tokens has found,
// all at once, by vector instructions where the processor has them.

#include <cstdint>

#include "cuekit/entry_reader.h"
#include "cuekit/script_entry.h"
#include "read/token_split.h"

namespace cuekit::detail {

// A numbers_converter (entry_reader.h) converts the nine tokens at p into e
// when each is wholly a number of its field's kind, in range, with the value
// fscanf gives; true only then, and only then is e written. It may refuse any
// entry (false): the caller then takes it by a slower way, which decides.
//
// This one takes integers of an optional sign and 1 to 16 digits by vector
// instructions, six at once, and reals of at most 19 digits and a short
// exponent likewise, three at once, with the word scans of quick_number.h
// behind each real they refuse; it refuses every entry with another token. Needs AVX2
// (vector_numbers_usable()).
bool convert_entry_numbers_avx2(const char* p, const token_spans& spans, script_entry& e);

// split_tokens_avx2 and then convert_entry_numbers_avx2 in one call, with
// nothing between them but the edges: where the next entry starts when both
// pass (e then written), else null (e untouched). spans holds the split
// either way, for a slower conversion to try.
const char* split_and_convert_avx2(const char* p, token_spans& spans, script_entry& e);

// Whether the processor has what convert_entry_numbers_avx2 needs, and the
// vector conversion has not been turned off.
bool vector_numbers_usable();

// Turns the vector conversion off (or on again) for readers made from then
// on, so that the portable conversion can be held to the same texts on a
// machine that has the vector one.
void allow_vector_numbers(bool allowed);

}  // namespace cuekit::detail
