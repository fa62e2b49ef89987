// cueplot: reads the scripts, then writes one picture of what it read.

#include <unistd.h>

#include "cli/arguments.h"
#include "cli/finish.h"
#include "cuekit/output_stream.h"
#include "entry_collector.h"
#include "html_page.h"
#include "picture_layout.h"
#include "picture_text.h"
#include "plot_options.h"
#include "program_info.h"
#include "script_input.h"
#include "svg_picture.h"

namespace cuekit::cueplot {
namespace {

int run(int argc, char** argv) {
    handle_standard_options(argc, argv, info);
    plot_options options = parse_options(argc, argv);

    entry_collector entries;
    int status = read_scripts(options.files, entries);

    // A picture of what was read is written even after a bad entry, as the
    // filters write the entries before it.
    picture_layout layout = lay_out(entries, options.width, options.height);
    output_stream out(STDOUT_FILENO);
    picture_text text(out);
    picture_source source{options.files};
    if (options.html) {
        write_html(text, layout, entries, source);
    } else {
        write_svg(text, layout, entries, source, false);
    }
    int written = finish(out);
    return written != exit_ok ? written : status;
}

}  // namespace
}  // namespace cuekit::cueplot

int main(int argc, char** argv) { return cuekit::cueplot::run(argc, argv); }
