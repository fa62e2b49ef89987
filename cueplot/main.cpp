#include <unistd.h>

#include "cli/arguments.h"
#include "cuekit/output_stream.h"
#include "entry_collector.h"
#include "html_page.h"
#include "io/diagnostics.h"
#include "picture_layout.h"
#include "picture_text.h"
#include "plot_options.h"
#include "program_info.h"
#include "script_input.h"
#include "svg_picture.h"

int main(int argc, char** argv) {
    cuekit::handle_standard_options(argc, argv, cueplot::info);
    cueplot::plot_options options = cueplot::parse_options(argc, argv);

    cueplot::entry_collector entries;
    int status = cueplot::read_scripts(options.files, entries);

    // A picture of what was read is written even after a bad entry, as the
    // filters write the entries before it.
    cueplot::picture_layout layout = cueplot::lay_out(entries, options.width, options.height);
    cuekit::output_stream out(STDOUT_FILENO);
    cueplot::picture_text text(out);
    cueplot::picture_source source{options.files};
    if (options.html) {
        cueplot::write_html(text, layout, entries, source);
    } else {
        cueplot::write_svg(text, layout, entries, source, false);
    }
    if (!cuekit::flush_or_report(out)) return cuekit::exit_failure;
    return status;
}
