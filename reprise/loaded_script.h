#pragma once

// reprise's whole input script, held as the text it will be written as, and
// the loop that loads it.

#include <cstddef>
#include <cstdint>

#include "cuekit/entry_reader.h"
#include "cuekit/script_entry.h"

namespace cuekit::reprise {

// The whole input script, held the way it will be written. Every field but the
// time prints the same in every copy, so each entry keeps the text of its line
// before the time (the head) and after it (the tail), formatted once; the copies
// then only format a new time between the two.
//
// Entries are packed one after another into chunks of memory that are never
// moved or copied once filled, so loading costs no allocation per entry and no
// regrowing of one big array. An entry's record is its time (4 bytes, native
// order), one byte for the head's size, and then:
//  - a text record: one byte for the tail's size, the head, the tail;
//  - a field record, where the text would not fit in max_record_size: a head
//    size of 0, then the other eight fields, to be formatted on every copy.
// So no entry costs more than max_record_size bytes, however long its numbers.
class loaded_script {
public:
    static constexpr std::size_t max_record_size = 64;
    static constexpr std::size_t text_record_overhead = 6;
    static constexpr std::size_t field_record_size = 5 + 5 * 4 + 3 * 8;
    // Readable bytes after every record, so that a reader may copy a fixed
    // size covering a head or a tail without testing where the chunk ends.
    static constexpr std::size_t read_slack = max_record_size;

    struct chunk {
        chunk* next;
        std::size_t used;
        unsigned char* bytes() { return reinterpret_cast<unsigned char*>(this + 1); }
        const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(this + 1); }
    };

    loaded_script() = default;
    ~loaded_script();
    loaded_script(const loaded_script&) = delete;
    loaded_script& operator=(const loaded_script&) = delete;

    // Both store an entry, to be written as write_entry prints it, and end the
    // program with a message when memory runs out.
    void add(const script_entry& entry);
    // Stores an entry read as a canonical line, the exact text write_entry
    // prints for it; of the entry only kind and time are set.
    void add_line(const script_entry& kind_and_time, const canonical_line& line);

    std::uint64_t count() const { return count_; }
    // The lowest and highest time over all entries; meaningful once count() > 0.
    int32_t lowest_time() const { return lowest_; }
    int32_t highest_time() const { return highest_; }

    const chunk* first_chunk() const { return first_; }
    // The entry a field record holds, its time aside.
    static void read_fields(const unsigned char* record, script_entry& entry);

private:
    // Stores the entry as a text record, when it fits in one.
    bool add_text(int32_t time, const char* head, std::size_t head_size, const char* tail, std::size_t tail_size);
    void add_fields(const script_entry& entry);
    unsigned char* room_for(std::size_t size);
    void note_time(int32_t time);

    chunk* first_ = nullptr;
    chunk* last_ = nullptr;
    std::uint64_t count_ = 0;
    int32_t lowest_ = 0;
    int32_t highest_ = 0;
};

// Reads every entry the reader gives into the script, until a read fails (at
// the clean end of the input or at an entry that does not read in full; the
// reader says which).
void load_script(entry_reader& reader, loaded_script& script);

}  // namespace cuekit::reprise
