#pragma once

namespace cuekit {

// The name that starts every message, set once by each program's main.
void set_program_name(const char* name);
const char* program_name();

// Writes "<program>: <message>\n" to standard error in one write.
void print_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

[[noreturn]] void die_out_of_memory();

class output_stream;

// Flushes the stream; when any write of it failed, says "write error: <reason>"
// and returns false. Every program ends its output this way.
bool flush_or_report(output_stream& out);

}  // namespace cuekit
