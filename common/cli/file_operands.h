#pragma once

#include <vector>

#include "cli/arguments.h"

namespace cuekit {

// A program's one option that takes no value, such as "--strict".
struct flag_option {
    const char* name;
    bool* set;
};

// The operands of a program that reads files as wc and grep do: every argument
// after the program name is a file, "-" standing for standard input, except the
// options named in `flags`; "--" ends the options. Any other argument that
// starts with '-' is a usage error ("cuecheck: unknown option: --bogus",
// status 2). No file operand at all gives one "-".
std::vector<const char*> file_operands(int argc, char** argv, const flag_option* flags, int flag_count);

// An operand opened for reading. "-" is standard input, named "<stdin>" in
// messages; any other name is opened as given (O_RDONLY | O_CLOEXEC), never
// through a shell.
struct opened_file {
    int fd = -1;
    const char* name = nullptr;  // as messages name it
    bool owned = false;          // the fd is ours to close
};

// Opens the operand; when it cannot be opened, says so
// ("cuecheck: nofile.txt: No such file or directory") and returns false.
bool open_operand(const char* operand, opened_file& file);
void close_operand(opened_file& file);

}  // namespace cuekit
