/*
 * Turns the argument vector into a plot_options in one pass from left to right, so a later --size
 * replaces an earlier one. Size text goes through parse_size, which stores nothing until both
 * sides have passed, and a bad size or an unknown option ends in the usage error. The file names
 * stay pointers into argv, so argv must outlive the result.
 */
#include "plot_options.h"

#include <cstring>

#include "cli/arguments.h"
#include "io/diagnostics.h"
#include "program_info.h"

namespace cuekit::cueplot {

namespace {

[[noreturn]] void bad_size(const char* text) {
    cuekit::print_message("bad --size: %s (WxH, from 480x320 to 8000x8000)", text);
    cuekit::usage_error(info);
}

// One side of WxH: decimal digits only, within [low, max_side]; the end of the
// digits is returned through end, null when they are not a side.
const char* parse_side(const char* p, int low, int& side) {
    long value = 0;
    const char* start = p;
    while (*p >= '0' && *p <= '9' && p - start < 6) value = value * 10 + (*p++ - '0');
    // The loop stops after six digits, so value cannot overflow. A digit still waiting here is a
    // seventh, which refuses even "0000960".
    if (p == start || (*p >= '0' && *p <= '9') || value < low || value > max_side) return nullptr;
    side = static_cast<int>(value);
    return p;
}

void parse_size(const char* text, plot_options& options) {
    int width = 0, height = 0;
    const char* p = parse_side(text, min_width, width);
    if (p == nullptr || *p != 'x') bad_size(text);
    p = parse_side(p + 1, min_height, height);
    if (p == nullptr || *p != '\0') bad_size(text);
    options.width = width;
    options.height = height;
}

}  // namespace

plot_options parse_options(int argc, char** argv) {
    plot_options options;
    bool operands_only = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone "-" is an operand, not an option, and after "--" even "--html" is taken as a file
        // name.
        if (operands_only || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
            options.files.push_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            operands_only = true;
        } else if (std::strcmp(arg, "--html") == 0) {
            options.html = true;
        } else if (std::strcmp(arg, "--size") == 0) {
            if (i + 1 >= argc) bad_size("(missing)");
            parse_size(argv[++i], options);
        } else if (std::strncmp(arg, "--size=", 7) == 0) {
            parse_size(arg + 7, options);
        } else {
            cuekit::print_message("unknown option: %s", arg);
            cuekit::usage_error(info);
        }
    }
    return options;
}

}  // namespace cuekit::cueplot
