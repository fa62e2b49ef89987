#pragma once

// Converting the nine numbers of an entry whose tokens the split has found
// (token_split.h), each number on its own: by the word scans of
// quick_number.h here, and by vector instructions in
// kernels/entry_numbers_avx2.cpp.
//
// A conversion takes the nine tokens at p into e when each is wholly a number
// of its field's kind, in range, with the value fscanf gives; true only then,
// and only then is e written. It may refuse any entry (false): the caller then
// takes it by a slower way, which decides.

#include <cstdint>

#include "cuekit/script_entry.h"
#include "read/numbers/quick_number.h"
#include "read/token_split.h"

namespace cuekit::detail {

// Each number taken on its own at its token by the word scans, in the common
// shapes only; true when every one converts and ends exactly where its token
// does. Only then are the fields stored, one by one (a block copy of values
// just stored would wait for them).
[[gnu::always_inline]] inline bool convert_entry_numbers_by_words(const char* p, const token_spans& spans,
                                                                   script_entry& e) {
    int32_t kind = 0, time = 0, d = 0, x = 0, y = 0, flag = 0;
    double angle = 0, zx = 0, zy = 0;
    const char *q0 = p + spans.begin(0), *q1 = p + spans.begin(1), *q2 = p + spans.begin(2),
               *q3 = p + spans.begin(3), *q4 = p + spans.begin(4), *q5 = p + spans.begin(5),
               *q6 = p + spans.begin(6), *q7 = p + spans.begin(7), *q8 = p + spans.begin(8);
    // Every scan runs, whatever the others gave: no branch between them.
    bool ok = quick_int(q0, kind);
    ok &= quick_int(q1, time);
    ok &= quick_int(q2, d);
    ok &= quick_int(q3, x);
    ok &= quick_int(q4, y);
    ok &= quick_real(q5, angle);
    ok &= quick_real(q6, zx);
    ok &= quick_real(q7, zy);
    ok &= quick_int(q8, flag);
    const unsigned char* edge = spans.edges;  // odd edges are the ends
    ok &= (q0 == p + edge[1]) & (q1 == p + edge[3]) & (q2 == p + edge[5]) & (q3 == p + edge[7]) &
          (q4 == p + edge[9]) & (q5 == p + edge[11]) & (q6 == p + edge[13]) & (q7 == p + edge[15]) &
          (q8 == p + edge[17]);
    if (!ok) return false;
    e.kind = kind;
    e.time = time;
    e.d = d;
    e.x = x;
    e.y = y;
    e.angle = angle;
    e.zx = zx;
    e.zy = zy;
    e.flag = flag;
    return true;
}

// A split and then the word scans' conversion: where the next entry starts
// when both pass (e then written), else null, spans holding the split either
// way. The kernels without a vector conversion are this.
template <unsigned (*split)(const char*, token_spans&)>
[[gnu::always_inline]] inline const char* split_then_convert_by_words(const char* p, token_spans& spans,
                                                                      script_entry& e) {
    unsigned after = split(p, spans);
    if (after == 0 || !convert_entry_numbers_by_words(p, spans, e)) return nullptr;
    return next_entry(p, after, spans);
}

// The vector conversion: integers of an optional sign and 1 to 16 digits by
// vector instructions, six at once, and reals of at most 19 digits and a
// short exponent likewise, three at once, with the word scans behind each
// real they refuse; it refuses every entry with another token. Needs AVX2.
bool convert_entry_numbers_avx2(const char* p, const token_spans& spans, script_entry& e);

// convert_entry_numbers_avx2 compiled for AVX-512BW and VL. Needs them and BMI2.
bool convert_entry_numbers_avx512vl(const char* p, const token_spans& spans, script_entry& e);

// The AVX2 split and then convert_entry_numbers_avx2 in one call, with
// nothing between them but the edges, as split_then_convert_by_words. Needs
// AVX2 and BMI2.
const char* split_and_convert_avx2(const char* p, token_spans& spans, script_entry& e);

}  // namespace cuekit::detail
