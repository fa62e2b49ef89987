#include "cuekit/arguments.h"

int main(int argc, char** argv) {
    static const cuekit::program_info info = {"orbitgen", "usage: orbitgen <start> <t> <d> <len>\n", ""};
    cuekit::handle_standard_options(argc, argv, info);
    if (argc < 5) cuekit::usage_error(info);
    return 0;
}
