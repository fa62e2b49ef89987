#pragma once

#include <cstddef>
#include <climits>
#include <cstdint>

namespace cuekit::cuestats {

// Entries and time span of one kind.
struct kind_figures {
    std::int32_t kind = 0;
    std::uint64_t entries = 0;
    std::int32_t lowest_time = INT32_MAX;  // meaningful once there are entries
    std::int32_t highest_time = INT32_MIN;

    void add(std::int32_t time) {
        lowest_time = time < lowest_time ? time : lowest_time;
        highest_time = time > highest_time ? time : highest_time;
        ++entries;
    }
};

// The figures of each kind, in a table of fixed size: kinds are any 32-bit
// integer, so the first `capacity` kinds met have a row each, and the entries
// of any kind met later are counted together as other kinds.
class kind_table {
public:
    static constexpr std::size_t capacity = 1000;

    void add(std::int32_t kind, std::int32_t time) {
        // Scripts mostly hold a handful of small kinds: their rows are found
        // by index, once known.
        if (static_cast<std::uint32_t>(kind) < small_kinds && small_[kind] != nullptr) [[likely]] {
            small_[kind]->add(time);
            return;
        }
        kind_figures* row = find(kind);
        if (row == nullptr) {
            other_.add(time);
            return;
        }
        if (static_cast<std::uint32_t>(kind) < small_kinds) small_[kind] = row;
        row->add(time);
    }

    std::size_t size() const { return size_; }
    // The rows in order of kind, into out (room for size()).
    void sorted(kind_figures* out) const;
    const kind_figures& other() const { return other_; }

private:
    // Open addressing, never more than half full.
    static constexpr std::size_t slots = 2048;
    kind_figures* find(std::int32_t kind);

    kind_figures rows_[capacity];
    std::uint16_t slot_row_[slots] = {};  // row index + 1; 0 for an empty slot
    std::size_t size_ = 0;
    static constexpr std::uint32_t small_kinds = 64;
    kind_figures* small_[small_kinds] = {};
    kind_figures other_;
};

}  // namespace cuekit::cuestats
