#pragma once

// The one place that chooses the reader's kernels: a table of them per
// instruction set (scalar, SSE2, AVX2, AVX-512), one of which is picked once, at its
// first use, by what the processor has, or by CUEKIT_KERNELS for the tests.
// docs/design.md ("The kernels") lists what each table holds.
//
// cuekit targets x86-64 only: SSE2 is its baseline, so the SSE2 table needs no
// test of the processor, and the word scans assume little-endian loads.
#if !defined(__x86_64__)
#error "cuekit targets x86-64 only"
#endif

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cuekit/entry_reader.h"
#include "read/canonical_line.h"
#include "read/token_split.h"

namespace cuekit::detail {

enum class kernel_level { scalar, sse2, avx2, avx512 };

// Each kernel gives exactly what the scalar table's gives, on every input.
struct kernel_set {
    const char* name;
    kernel_level level;
    // A whole canonical line at p (canonical_line.h).
    bool (*match_line)(const char* p, canonical_fields& where);
    // The canonical lines from p on, of the data that ends at end, into lines,
    // at most capacity of them; how many (canonical_run.h).
    std::size_t (*match_run)(const char* p, const char* end, canonical_run::line* lines, std::size_t capacity);
    // Where the next entry's nine tokens lie, and where the entry after it
    // starts (0: not all in the reach) (token_split.h).
    unsigned (*split_tokens)(const char* p, token_spans& spans);
    // The split and the conversion of the nine numbers in one call: where the
    // next entry starts when both pass (e then written), else null (e
    // untouched), spans holding the split either way (entry_numbers.h).
    const char* (*split_and_convert)(const char* p, token_spans& spans, script_entry& e);
    // Whether that conversion is the vector one, whose refusals the word
    // scans may still take.
    bool vector_numbers;
    // The line feeds in [begin, end) (newline_count.h).
    std::uint64_t (*count_newlines)(const char* begin, const char* end);
};

extern const kernel_set scalar_kernels;
extern const kernel_set sse2_kernels;
extern const kernel_set avx2_kernels;    // needs AVX2, BMI1, BMI2 and POPCNT
extern const kernel_set avx512_kernels;  // needs as much, and AVX-512BW, VL, VBMI, VBMI2, VPOPCNTDQ, CD and GFNI

// Every table built in, narrowest first.
inline const kernel_set* const all_kernel_sets[] = {&scalar_kernels, &sse2_kernels, &avx2_kernels, &avx512_kernels};

// Whether this processor has what the table's kernels need.
bool processor_runs(const kernel_set& set);

// The tables this processor runs, narrowest first: the tests run each.
std::vector<const kernel_set*> runnable_kernel_sets();

// The table every reader takes: the widest the processor runs, or the one that
// CUEKIT_KERNELS names (scalar, sse2, avx2 or avx512; unset or empty: the
// widest).
// Output is the same whichever it is. A name that is none of these, or a table
// the processor cannot run, is a mistake in a test's setup: the program says
// so on standard error and exits with status 2, rather than quietly test
// another table than the one asked for.
const kernel_set& active_kernels();

}  // namespace cuekit::detail
