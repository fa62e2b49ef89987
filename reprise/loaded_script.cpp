// Loading reprise's script: the records, their chunks, the loading loop.

#include "loaded_script.h"

#include <cstdlib>
#include <cstring>

#include "io/diagnostics.h"
#include "cuekit/entry_writer.h"

namespace cuekit::reprise {

namespace {

// Large enough that the chunk list stays short and the per-chunk waste small,
// small enough that a short script costs little; a little under 1 MiB in all,
// so that the allocator's own header does not spill onto another page.
constexpr std::size_t chunk_allocation = (std::size_t{1} << 20) - 64;
constexpr std::size_t chunk_capacity = chunk_allocation - sizeof(loaded_script::chunk) - loaded_script::read_slack;

// Where a field record keeps the fields other than time.
constexpr std::size_t kind_at = 5, d_at = 9, x_at = 13, y_at = 17, flag_at = 21, angle_at = 25, zx_at = 33, zy_at = 41;
static_assert(zy_at + 8 == loaded_script::field_record_size);

void put_u32(unsigned char* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

loaded_script::~loaded_script() {
    for (chunk* c = first_; c != nullptr;) {
        chunk* next = c->next;
        std::free(c);
        c = next;
    }
}

unsigned char* loaded_script::room_for(std::size_t size) {
    if (last_ == nullptr || chunk_capacity - last_->used < size) {
        void* memory = std::malloc(chunk_allocation);
        if (memory == nullptr) die_out_of_memory();
        chunk* c = static_cast<chunk*>(memory);
        c->next = nullptr;
        c->used = 0;
        // The slack is only ever read past the last record, never written out,
        // but it should still hold defined bytes.
        std::memset(c->bytes() + chunk_capacity, 0, read_slack);
        (last_ == nullptr ? first_ : last_->next) = c;
        last_ = c;
    }
    unsigned char* p = last_->bytes() + last_->used;
    last_->used += size;
    return p;
}

void loaded_script::note_time(int32_t time) {
    if (count_ == 0) {
        lowest_ = time;
        highest_ = time;
    } else {
        if (time < lowest_) lowest_ = time;
        if (time > highest_) highest_ = time;
    }
    ++count_;
}

bool loaded_script::add_text(int32_t time, const char* head, std::size_t head_size, const char* tail,
                             std::size_t tail_size) {
    std::size_t size = text_record_overhead + head_size + tail_size;
    if (size > max_record_size) return false;
    unsigned char* p = room_for(size);
    put_u32(p, static_cast<uint32_t>(time));
    p[4] = static_cast<unsigned char>(head_size);
    p[5] = static_cast<unsigned char>(tail_size);
    std::memcpy(p + 6, head, head_size);
    std::memcpy(p + 6 + head_size, tail, tail_size);
    note_time(time);
    return true;
}

void load_script(entry_reader& reader, loaded_script& script) {
    script_entry entry;
    canonical_line line;
    read_outcome outcome;
    while ((outcome = read_entry_line(reader, entry, line)) != read_outcome::failed) {
        if (outcome == read_outcome::canonical) {
            script.add_line(entry, line);
        } else {
            script.add(entry);
        }
    }
}

void loaded_script::add(const script_entry& entry) {
    char line[max_entry_line];
    char* end = format_entry(line, entry);
    const char* head_end = static_cast<const char*>(std::memchr(line, ' ', static_cast<std::size_t>(end - line))) + 1;
    const char* tail = static_cast<const char*>(std::memchr(head_end, ' ', static_cast<std::size_t>(end - head_end)));
    std::size_t head_size = static_cast<std::size_t>(head_end - line);
    std::size_t tail_size = static_cast<std::size_t>(end - tail);
    // Only numbers of many digits make a line too long for a text record; their
    // fields then take less room than their text.
    if (!add_text(entry.time, line, head_size, tail, tail_size)) add_fields(entry);
}

void loaded_script::add_line(const script_entry& kind_and_time, const canonical_line& line) {
    std::size_t head_size = static_cast<std::size_t>(line.time_begin - line.begin);
    std::size_t tail_size = static_cast<std::size_t>(line.end - line.time_end);
    if (add_text(kind_and_time.time, line.begin, head_size, line.time_end, tail_size)) return;
    // The reals of a canonical line were not converted. Converting their text
    // here is exact: it has at most 15 significant digits, so printing the
    // double with six decimals gives that text back.
    script_entry entry = kind_and_time;
    const char* p = line.time_end;
    auto next_int = [&p]() {
        ++p;  // the blank before the field
        bool negative = *p == '-';
        if (negative) ++p;
        int64_t magnitude = 0;
        for (; *p >= '0' && *p <= '9'; ++p) magnitude = magnitude * 10 + (*p - '0');
        return static_cast<int32_t>(negative ? -magnitude : magnitude);
    };
    auto next_real = [&p]() {
        char* end;
        double value = std::strtod(p + 1, &end);
        p = end;
        return value;
    };
    entry.d = next_int();
    entry.x = next_int();
    entry.y = next_int();
    entry.angle = next_real();
    entry.zx = next_real();
    entry.zy = next_real();
    entry.flag = next_int();
    add_fields(entry);
}

void loaded_script::add_fields(const script_entry& entry) {
    unsigned char* p = room_for(field_record_size);
    put_u32(p, static_cast<uint32_t>(entry.time));
    p[4] = 0;
    std::memcpy(p + kind_at, &entry.kind, 4);
    std::memcpy(p + d_at, &entry.d, 4);
    std::memcpy(p + x_at, &entry.x, 4);
    std::memcpy(p + y_at, &entry.y, 4);
    std::memcpy(p + flag_at, &entry.flag, 4);
    std::memcpy(p + angle_at, &entry.angle, 8);
    std::memcpy(p + zx_at, &entry.zx, 8);
    std::memcpy(p + zy_at, &entry.zy, 8);
    note_time(entry.time);
}

void loaded_script::read_fields(const unsigned char* p, script_entry& entry) {
    std::memcpy(&entry.kind, p + kind_at, 4);
    std::memcpy(&entry.d, p + d_at, 4);
    std::memcpy(&entry.x, p + x_at, 4);
    std::memcpy(&entry.y, p + y_at, 4);
    std::memcpy(&entry.flag, p + flag_at, 4);
    std::memcpy(&entry.angle, p + angle_at, 8);
    std::memcpy(&entry.zx, p + zx_at, 8);
    std::memcpy(&entry.zy, p + zy_at, 8);
}

}  // namespace cuekit::reprise
