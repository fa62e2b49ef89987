// The token split with AVX2 instructions. Only this file is compiled for
// them, function by function; the reader calls into it only when the
// processor has them.

#include "read/token_split.h"
#include "kernels/token_split_avx2.h"

#include <immintrin.h>

namespace cuekit::detail {

__attribute__((target("avx2,bmi2"))) unsigned split_tokens_avx2(const char* p, token_spans& spans) {
    return split_tokens_avx2_inline(p, spans);
}

}  // namespace cuekit::detail

