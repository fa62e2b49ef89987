// Writes one entry line to standard output through the installed library.
#include <unistd.h>

#include "cuekit/entry_writer.h"
#include "cuekit/output_stream.h"
#include "cuekit/script_entry.h"

int main() {
    cuekit::output_stream out(STDOUT_FILENO);
    const cuekit::script_entry entry = {1, 250, 40, 35, -35, -0.7853982, 0.3, 0.31, 1};
    cuekit::write_entry(out, entry);
    return out.flush() ? 0 : 1;
}
