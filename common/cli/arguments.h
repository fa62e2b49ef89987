#pragma once

// What every program takes from its command line, and the exit statuses.

#include <cstdint>

namespace cuekit {

// What a program says about itself for --help and --version.
struct program_info {
    const char* name;
    const char* usage;  // the usage line, with its line feed
    const char* help;   // what follows the usage line in --help: the arguments and an example
};

// Exit statuses of every program.
inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

// Sets the program name and answers --help or --version given as the first
// argument (printing to standard output and exiting 0). Returns normally otherwise.
void handle_standard_options(int argc, char** argv, const program_info& info);

// Writes the usage line to standard error and exits with the usage status.
[[noreturn]] void usage_error(const program_info& info);

// How every main begins: --help and --version answered, then the usage
// error where fewer than `needed` arguments follow the program's name.
inline void take_arguments(int argc, char** argv, const program_info& info, int needed) {
    handle_standard_options(argc, argv, info);
    if (argc - 1 < needed) usage_error(info);
}

// Converts an integer argument as atoi does (leading white space, a sign, the
// digits up to the first other character; no digits gives 0), except that
// digits beyond the 32-bit signed range are a usage error naming the argument
// ("orbitgen: <len> out of range: 99999999999").
int32_t int_argument(const char* text, const char* argument_name);

// Converts a real argument exactly as atof does.
double real_argument(const char* text);

}  // namespace cuekit
