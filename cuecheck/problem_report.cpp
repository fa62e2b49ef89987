/*
 * Formats one file's problems into lines on the shared output stream and keeps the tallies behind
 * its closing summary. Warnings raise both a total and a per-kind count, and the per-kind count
 * decides whether a line is printed; errors are printed every time. The closing call reads those
 * counts, so it belongs after the last problem has been reported.
 */
#include "problem_report.h"

#include <cstdio>
#include <cstring>

#include "io/diagnostics.h"

namespace cuekit::cuecheck {

namespace {

// Indexed by the value of warning_kind, so the order must follow the enumerators.
const char* const kind_names[warning_kinds] = {
    "entries over several lines",
    "lines with several entries",
    "integers not as the programs write them",
    "reals not as the programs write them",
};

const char* plural(std::uint64_t n, const char* one, const char* many) { return n == 1 ? one : many; }

}  // namespace

void problem_report::line(const char* text) { err_.write(text, std::strlen(text)); }

void problem_report::warning(warning_kind kind, const text_position& at, const char* message) {
    ++warnings_;
    // The count rises even when nothing is printed, since finish() derives the hidden number from
    // it. The sixth warning of a kind finds 5 here and returns before touching message, which
    // callers leave unwritten in that case.
    if (given_[static_cast<int>(kind)]++ >= shown_per_kind) return;
    char text[1024];
    std::snprintf(text, sizeof text, "%s:%llu:%llu: warning: %s\n", file_, static_cast<unsigned long long>(at.line),
                  static_cast<unsigned long long>(at.column), message);
    line(text);
}

void problem_report::error(const text_position& at, const char* message) {
    ++errors_;
    char text[1024];
    std::snprintf(text, sizeof text, "%s:%llu:%llu: error: %s\n", file_, static_cast<unsigned long long>(at.line),
                  static_cast<unsigned long long>(at.column), message);
    line(text);
}

void problem_report::read_error(int error_number) {
    // Counted as an error, so the summary includes it.
    ++errors_;
    char text[1024];
    std::snprintf(text, sizeof text, "%s: %s: read error: %s\n", program_name(), file_, std::strerror(error_number));
    line(text);
}

void problem_report::finish(std::uint64_t entries) {
    char text[1024];
    for (int k = 0; k < warning_kinds; ++k) {
        // Exactly 5 given means all were shown; 7 given yields "2 more such warnings".
        if (given_[k] <= shown_per_kind) continue;
        std::uint64_t more = given_[k] - shown_per_kind;
        std::snprintf(text, sizeof text, "%s: ... and %llu more such %s (%s)\n", file_,
                      static_cast<unsigned long long>(more), plural(more, "warning", "warnings"), kind_names[k]);
        line(text);
    }
    std::snprintf(text, sizeof text, "%s: %llu %s, %llu %s, %llu %s\n", file_, static_cast<unsigned long long>(entries),
                  plural(entries, "entry", "entries"), static_cast<unsigned long long>(errors_),
                  plural(errors_, "error", "errors"), static_cast<unsigned long long>(warnings_),
                  plural(warnings_, "warning", "warnings"));
    line(text);
}

}  // namespace cuekit::cuecheck
