#pragma once

#include <cstdint>

#include "check_cursor.h"
#include "cuekit/output_stream.h"

namespace cuekit::cuecheck {

// The kinds of warning, each shown for its first few cases and then counted.
enum class warning_kind { several_lines, shared_line, integer_form, real_form };
inline constexpr int warning_kinds = 4;

// What cuecheck says about one file, on standard error: the problems one line
// each, "FILE:LINE:COLUMN: error: ..." or "... warning: ...", then a summary.
class problem_report {
public:
    static constexpr std::uint64_t shown_per_kind = 5;

    problem_report(output_stream& err, const char* file) : err_(err), file_(file) {}

    // Whether the next warning of the kind, after `pending` not yet given, is
    // one to show; the others are only counted.
    bool shows(warning_kind kind, int pending) const {
        return given_[static_cast<int>(kind)] + static_cast<std::uint64_t>(pending) < shown_per_kind;
    }
    // Warnings of a kind past its limit (shows() is false for it), counted
    // only, n at once: what warning() would do with each of them.
    void count_unshown(warning_kind kind, std::uint64_t n) {
        warnings_ += n;
        given_[static_cast<int>(kind)] += n;
    }
    // A warning; its message is written only when shows() said so.
    void warning(warning_kind kind, const text_position& at, const char* message);
    void error(const text_position& at, const char* message);
    void read_error(int error_number);

    // The "... and N more" lines of the kinds past their limit, then
    // "FILE: N entries, N errors, N warnings".
    void finish(std::uint64_t entries);

    std::uint64_t errors() const { return errors_; }
    std::uint64_t warnings() const { return warnings_; }

private:
    void line(const char* text);

    output_stream& err_;
    const char* file_;
    std::uint64_t errors_ = 0;
    std::uint64_t warnings_ = 0;
    std::uint64_t given_[warning_kinds] = {};
};

}  // namespace cuekit::cuecheck
