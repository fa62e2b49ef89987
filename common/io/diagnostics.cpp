/*
 * Formats messages in a stack buffer behind the stored program name, for reporting even exhausted
 * memory.
 */
#include "io/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace cuekit {

namespace {
const char* current_name = "cuekit";
}

// Only the pointer is kept, so the string must outlive later messages.
void set_program_name(const char* name) { current_name = name; }
const char* program_name() { return current_name; }

void print_message(const char* format, ...) {
    char line[1024];
    int used = std::snprintf(line, sizeof line, "%s: ", current_name);
    if (used < 0) return;
    std::va_list args;
    va_start(args, format);
    int more = std::vsnprintf(line + used, sizeof line - static_cast<std::size_t>(used), format, args);
    va_end(args);
    if (more < 0) return;
    std::size_t length = static_cast<std::size_t>(used) + static_cast<std::size_t>(more);
    // vsnprintf returns the uncut length: a total of 1500 becomes 1022, and the newline makes 1023
    // bytes.
    if (length > sizeof line - 2) length = sizeof line - 2;
    line[length++] = '\n';
    // One write, so that messages of programs sharing a terminal do not interleave.
    ssize_t ignored = ::write(STDERR_FILENO, line, length);
    (void)ignored;
}

void die_out_of_memory() {
    print_message("out of memory");
    // Ends without running destructors or atexit handlers.
    std::_Exit(1);
}

}  // namespace cuekit
