#pragma once

#include <cstddef>

namespace cuekit::cuecheck {

// Bytes a message quotes of the text it found, as the reader's messages do.
inline constexpr std::size_t found_limit = 40;
// Room for a quoted text of found_limit bytes: every byte escaped, the quotes,
// "..." and the terminating NUL.
inline constexpr std::size_t quoted_room = 4 * found_limit + 8;

// Writes the text between `quote` characters into out (quoted_room bytes),
// anything but printable ASCII escaped as the reader escapes it, and "..."
// after the closing quote when `cut`. At most found_limit bytes are quoted.
void quote_text(char* out, const char* text, std::size_t length, bool cut, char quote = '"');

}  // namespace cuekit::cuecheck
