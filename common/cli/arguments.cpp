// The programs' arguments: --help and --version, the usage line, atoi and
// atof with a range check.

#include "cli/arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "cuekit/version.h"
#include "io/diagnostics.h"

namespace cuekit {

namespace {

void write_text(int fd, const char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t written = ::write(fd, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

// What --version says after the version line: who holds the copyright and
// the licence, as GNU programs say it.
constexpr const char* licence_lines =
    "Copyright (C) 2026 the cuekit developers\n"
    "License MIT: <https://opensource.org/licenses/MIT>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// An argument's text as it goes into a one-line message: control characters,
// a line feed above all, are written as escapes.
std::string shown(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The shortest text that reads back as the same double, so that the warning
// shows the value the program goes on with.
std::string shortest_real(double value) {
    char text[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

}  // namespace

void handle_standard_options(int argc, char** argv, const program_info& info) {
    set_program_name(info.name);
    if (argc < 2) return;
    bool help = std::strcmp(argv[1], "--help") == 0;
    bool version = std::strcmp(argv[1], "--version") == 0;
    if (!help && !version) return;
    if (help) {
        std::fputs(info.usage, stdout);
        std::fputs(info.help, stdout);
    } else {
        std::printf("%s (cuekit) %s\n", info.name, CUEKIT_VERSION);
        std::fputs(licence_lines, stdout);
    }
    if (std::fclose(stdout) != 0) {
        print_message("write error: %s", std::strerror(errno));
        std::exit(exit_failure);
    }
    std::exit(exit_ok);
}

void usage_error(const program_info& info) {
    write_text(STDERR_FILENO, info.usage);
    std::exit(exit_usage);
}

argument_list take_arguments(int argc, char** argv, const program_info& info) {
    handle_standard_options(argc, argv, info);
    argument_list args = {argv + 1, argc - 1};
    if (args.count > 0 && std::strcmp(args.text[0], "--") == 0) {
        ++args.text;
        --args.count;
    }
    if (args.count < info.arguments) usage_error(info);
    for (int i = info.arguments; i < args.count; ++i) {
        print_message("ignoring extra argument '%s'%s", shown(args.text[i]).c_str(),
                      info.reads_scripts ? ": scripts are read from standard input" : "");
    }
    return args;
}

int32_t int_argument(const char* text, const char* argument_name) {
    const char* p = text;
    while (is_c_space(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Magnitude accumulated up to 2^31, the largest any 32-bit value needs.
    std::int64_t magnitude = 0;
    bool out_of_range = false;
    const char* digits = p;
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > std::int64_t{1} << 31) {
            out_of_range = true;
            magnitude = std::int64_t{1} << 31;
        }
    }
    if (out_of_range || (!negative && magnitude > INT32_MAX)) {
        print_message("%s out of range: %s", argument_name, text);
        std::exit(exit_usage);
    }
    int32_t value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    if (p == digits || *p != '\0') {
        print_message("%s '%s' is not a number; read as %d", argument_name, shown(text).c_str(), value);
    }
    return value;
}

double real_argument(const char* text, const char* argument_name) {
    char* end = nullptr;
    double value = std::strtod(text, &end);  // what atof gives
    if (end == text || *end != '\0') {
        print_message("%s '%s' is not a number; read as %s", argument_name, shown(text).c_str(),
                      shortest_real(value).c_str());
    }
    return value;
}

}  // namespace cuekit
