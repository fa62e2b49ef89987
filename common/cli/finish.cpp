// The one way every program ends (cli/finish.h).

#include "cli/finish.h"

#include <cstring>

#include "cli/arguments.h"
#include "io/diagnostics.h"

namespace cuekit {

int finish(output_stream& out) {
    if (out.flush()) return exit_ok;
    print_message("write error: %s", std::strerror(out.error()));
    return exit_failure;
}

int finish(output_stream& out, const entry_reader& reader) {
    int status = finish(out);
    // A clean end of input keeps the flush's status, so a write error alone still gives
    // exit_failure; otherwise the status is exit_failure whatever the flush returned.
    if (reader.clean_end()) return status;
    reader.report_failure();
    return exit_failure;
}

}  // namespace cuekit
