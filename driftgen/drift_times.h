#pragma once

// driftgen's times, start, start + t, start + 2t, ..., written one after
// another: mostly by adding t to the last three digits of the text before.

#include <cstdint>
#include <cstring>

#include "write/digit_triples.h"
#include "write/time_text.h"

namespace cuekit::driftgen {

// The "%d" texts of the times from start in steps of t (above 0), in order.
//
// Where t is below 1000 and the time is 1000 or more, most steps only change
// the last three digits: the text is then kept as the digits of time / 1000
// (the lead, written out again only when it changes) and the three of
// time % 1000, which t is added to. Elsewhere each time is formatted whole.
class drift_times {
public:
    drift_times(int32_t start, int32_t t) : time_(start), t_(t) { settle(); }

    // Writes the next time at p and returns its end. The stores reach at most
    // 11 bytes past p; those after the returned end hold garbage, for what
    // follows to overwrite.
    char* write_next(char* p) {
        if (grouped_) {
            std::memcpy(p, &lead_text_, 8);  // the lead is at most 7 digits
            p += lead_length_;
            std::memcpy(p, &detail::decimal_triples.text[low_], 4);
            low_ += static_cast<uint32_t>(t_);
            if (low_ >= 1000) {
                low_ -= 1000;
                set_lead(lead_ + 1);
            }
            return p + 3;
        }
        p = format_time(p, static_cast<uint32_t>(time_));
        time_ += t_;
        settle();
        return p;
    }

private:
    // Takes the grouped way from here on where it holds for every later time.
    void settle() {
        if (t_ >= 1000 || time_ < 1000 || time_ > INT32_MAX) return;
        grouped_ = true;
        low_ = static_cast<uint32_t>(time_ % 1000);
        set_lead(static_cast<uint32_t>(time_ / 1000));
    }
    void set_lead(uint32_t lead) {
        lead_ = lead;
        char text[16];  // room for format_time's stores
        lead_length_ = static_cast<std::size_t>(format_time(text, lead) - text);
        std::memcpy(&lead_text_, text, 8);
    }

    int64_t time_;  // the next time, until the grouped way takes over
    int32_t t_;
    bool grouped_ = false;
    uint32_t lead_ = 0, low_ = 0;  // the next time's thousands and its last three digits
    // The lead's digits as the bytes of one word, so that the whole state
    // can stay in registers while lines are written.
    uint64_t lead_text_ = 0;
    std::size_t lead_length_ = 0;
};

}  // namespace cuekit::driftgen
