#pragma once

// What every program takes from its command line, and the exit statuses.

#include <cstdint>

namespace cuekit {

// What a program says about itself for --help and --version, and the
// arguments it takes.
struct program_info {
    const char* name;
    const char* usage;   // the usage line, with its line feed
    const char* help;    // what follows the usage line in --help: the arguments and an example
    int arguments;       // how many arguments it takes; those beyond are ignored
    bool reads_scripts;  // whether it reads a script from standard input (words the warning about extras)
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

// The arguments a program goes on with: those after its name and after a
// first "--", which ends the options.
struct argument_list {
    char** text;
    int count;
};

// Answers --help and --version (handle_standard_options), skips a first "--",
// exits with the usage line when fewer than info.arguments remain, and says on
// standard error, one line each, that the arguments beyond those are ignored.
argument_list take_arguments(int argc, char** argv, const program_info& info);

// Converts an integer argument as atoi does (leading white space, a sign, the
// digits up to the first other character; no digits gives 0), except that
// digits beyond the 32-bit signed range are a usage error naming the argument
// ("orbitgen: <len> out of range: 99999999999"). Text that is not wholly such
// a number is still read so, and said so on standard error:
// "reprise: <num> 'abc' is not a number; read as 0".
int32_t int_argument(const char* text, const char* argument_name);

// Converts a real argument exactly as atof does; text that strtod does not
// read to its end is said so on standard error, as for int_argument.
double real_argument(const char* text, const char* argument_name);

}  // namespace cuekit
