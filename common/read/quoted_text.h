#pragma once

// The text a failure message quotes of what it found: the reader's messages
// and cuecheck's must quote alike, so both write it here.

#include <cstddef>

namespace cuekit::detail {

// Bytes a message quotes of the text it found.
inline constexpr std::size_t found_limit = 40;
// Room for a quoted text of found_limit bytes: every byte escaped, the quotes,
// "..." and the terminating NUL.
inline constexpr std::size_t quoted_room = 4 * found_limit + 8;

// Writes the text between `quote` characters into out (quoted_room bytes),
// with '"', '\\' and `quote` behind a backslash, tab and carriage return as
// \t and \r, anything else but printable ASCII as \xhh, and "..." after the
// closing quote when `cut`. At most found_limit bytes are quoted; a longer
// text is cut.
void quote_text(char* out, const char* text, std::size_t length, bool cut, char quote = '"');

}  // namespace cuekit::detail
