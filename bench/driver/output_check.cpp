/*
 * Reads two files in step, 64 KiB at a time, until a byte or a length differs, then seeks back to
 * quote the line in both. Everything before that point is equal, so one line number and one line
 * offset serve both files.
 */
#include "output_check.h"

#include <cstdio>
#include <cstdint>

namespace cuekit::bench {

namespace {

// Quotes at most 120 bytes, with tabs and carriage returns made visible. It moves the file
// position, so the caller must not resume its block reads afterwards.
std::string line_at(std::FILE* file, long offset) {
    std::fseek(file, offset, SEEK_SET);
    char text[121];
    std::size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::string line(text, n);
    std::size_t end = line.find('\n');
    if (end != std::string::npos) line.resize(end);
    if (line.empty()) return n == 0 ? "(end of output)" : "(empty line)";
    std::string shown;
    for (char ch : line) {
        if (ch == '\r')
            shown += "\\r";
        else if (ch == '\t')
            shown += "\\t";
        else
            shown += ch;
    }
    return "\"" + shown + "\"";
}

}  // namespace

std::string first_difference(const std::string& ours_path, const std::string& reference_path) {
    std::FILE* ours = std::fopen(ours_path.c_str(), "rb");
    std::FILE* reference = std::fopen(reference_path.c_str(), "rb");
    if (ours == nullptr || reference == nullptr) {
        if (ours != nullptr) std::fclose(ours);
        if (reference != nullptr) std::fclose(reference);
        return "cannot read " + (ours == nullptr ? ours_path : reference_path);
    }
    static char a[1 << 16];
    static char b[1 << 16];
    std::uint64_t line = 1;
    long line_start = 0;
    long offset = 0;
    std::string result;
    for (;;) {
        std::size_t na = std::fread(a, 1, sizeof a, ours);
        std::size_t nb = std::fread(b, 1, sizeof b, reference);
        std::size_t n = na < nb ? na : nb;
        std::size_t i = 0;
        while (i < n && a[i] == b[i]) {
            if (a[i] == '\n') {
                ++line;
                line_start = offset + static_cast<long>(i) + 1;
            }
            ++i;
        }
        if (i < n || na != nb) {
            result = "differs at line " + std::to_string(line) + ": " + line_at(ours, line_start) +
                     " where the baseline has " + line_at(reference, line_start);
            break;
        }
        if (na == 0) break;
        offset += static_cast<long>(n);
    }
    std::fclose(ours);
    std::fclose(reference);
    return result;
}

}  // namespace cuekit::bench
