#pragma once

namespace cuekit {

// The name that starts every message, set once by each program's main.
void set_program_name(const char* name);
const char* program_name();

// Writes "<program>: <message>\n" to standard error in one write.
void print_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

[[noreturn]] void die_out_of_memory();

}  // namespace cuekit
