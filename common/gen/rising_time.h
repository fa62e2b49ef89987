#pragma once

// The text of a time that rises by the same step every line.

#include <cstdint>
#include <cstring>

namespace cuekit {

// The "%d" text of a time that never falls below zero and grows by the same
// step every line. The step's digits are added to the text, which takes a
// digit or two a line where writing the number out afresh takes a division
// for every pair of digits.
class rising_time {
public:
    rising_time(int64_t time, int32_t step) {
        std::memset(text_, '0', sizeof text_);
        first_ = last;
        for (int64_t v = time; v > 0 || first_ == last; v /= 10) text_[first_--] = static_cast<char>('0' + v % 10);
        ++first_;
        for (int32_t s = step; s > 0; s /= 10) step_digits_[step_length_++] = static_cast<char>(s % 10);
    }

    // Writes the text at p and returns its end; 16 bytes are stored.
    char* write(char* p) const {
        std::memcpy(p, text_ + first_, 16);
        return p + (last + 1 - first_);
    }

    // Adds the step. The text holds any value below 10^16, far above the
    // largest time plus the largest step.
    void advance() {
        int i = last, carry = 0;
        for (int k = 0; k < step_length_; ++k, --i) {
            int digit = text_[i] - '0' + step_digits_[k] + carry;
            carry = digit >= 10;
            text_[i] = static_cast<char>('0' + digit - 10 * carry);
        }
        for (; carry != 0; --i) {
            int digit = text_[i] - '0' + 1;
            carry = digit >= 10;
            text_[i] = static_cast<char>('0' + digit - 10 * carry);
        }
        // The text only grows: its first digit is the first not '0' from
        // where the sum stopped.
        if (i + 1 < first_) {
            first_ = i + 1;
            while (text_[first_] == '0') ++first_;
        }
    }

private:
    static constexpr int last = 15;  // the place of the units; a 16-byte copy from first_ stays inside

    char text_[32];  // digits at first_ .. last, '0' before them
    char step_digits_[10] = {};  // least significant first
    int first_;
    int step_length_ = 0;
};

}  // namespace cuekit
