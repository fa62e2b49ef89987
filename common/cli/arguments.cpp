// The programs' arguments: --help and --version, the usage line, atoi and
// atof with a range check.

#include "cli/arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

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

int32_t int_argument(const char* text, const char* argument_name) {
    const char* p = text;
    while (is_c_space(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Magnitude accumulated up to 2^31, the largest any 32-bit value needs.
    std::int64_t magnitude = 0;
    bool out_of_range = false;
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
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

double real_argument(const char* text) { return std::atof(text); }

}  // namespace cuekit
