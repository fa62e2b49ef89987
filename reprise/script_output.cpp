// Writing reprise's copies: stored heads and tails around a new time each.

#include "script_output.h"

#include <cstring>

#include "cuekit/entry_writer.h"
#include "write/time_text.h"

namespace cuekit::reprise {

namespace {

// Head and tail are copied with these fixed sizes, which cover the longest a
// text record holds; the bytes beyond the real end are overwritten by what
// follows or lie past the committed end. Fixed sizes compile to a few moves.
constexpr std::size_t head_copy = 16;
constexpr std::size_t tail_copy = loaded_script::max_record_size;

static_assert(head_copy >= max_int_text + 1, "a head is the kind and one blank");
static_assert(tail_copy <= loaded_script::read_slack, "tail copies may read past the last record");

// Lines are written into room reserved for many at once, through a local
// pointer: committing every line would store the stream's cursor and load it
// back for the next line, one dependent round trip through memory per line.
constexpr std::size_t batch_room = std::size_t{64} << 10;
constexpr std::size_t line_room = max_entry_line + tail_copy;

uint32_t load_u32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

char* put_field_record(char* o, const unsigned char* p, int32_t time) {
    script_entry entry;
    loaded_script::read_fields(p, entry);
    entry.time = time;
    return format_entry(o, entry);
}

// One chunk's entries, each with its stored time plus shift.
void write_chunk(const loaded_script::chunk& c, uint32_t shift, output_stream& out) {
    const unsigned char* p = c.bytes();
    const unsigned char* end = p + c.used;
    while (p < end) {
        char* o = out.reserve(batch_room);
        char* last_start = o + (batch_room - line_room);
        while (p < end && o <= last_start) {
            uint32_t time = load_u32(p) + shift;
            std::size_t head_size = p[4];
            if (head_size == 0) {
                o = put_field_record(o, p, static_cast<int32_t>(time));
                p += loaded_script::field_record_size;
                continue;
            }
            std::size_t tail_size = p[5];
            const unsigned char* head = p + loaded_script::text_record_overhead;
            const unsigned char* tail = head + head_size;
            std::memcpy(o, head, head_copy);
            o = format_time(o + head_size, time);
            std::memcpy(o, tail, tail_copy);
            o += tail_size;
            p = tail + tail_size;
        }
        out.commit(o);
    }
}

}  // namespace

void write_copies(const loaded_script& script, int32_t first_time, int32_t copies, output_stream& out) {
    if (script.count() == 0) return;
    uint32_t lowest = static_cast<uint32_t>(script.lowest_time());
    uint32_t period = static_cast<uint32_t>(script.highest_time()) - lowest + 25u;
    // Copy r writes time - lowest + first_time + r * period; the part that does
    // not depend on the entry is one shift per copy.
    uint32_t shift = static_cast<uint32_t>(first_time) - lowest;
    for (int32_t copy = 0; copy < copies; ++copy, shift += period) {
        for (const loaded_script::chunk* c = script.first_chunk(); c != nullptr; c = c->next) {
            write_chunk(*c, shift, out);
            if (out.failed()) return;
        }
    }
}

}  // namespace cuekit::reprise
