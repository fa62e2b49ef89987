#pragma once

#include <vector>

namespace cuekit::cueplot {

// What the command line asks for.
struct plot_options {
    bool html = false;
    int width = 960;
    int height = 540;
    // The file operands in order; "-" is standard input. None: standard input alone.
    std::vector<const char*> files;
};

// Picture sizes accepted by --size, in pixels.
inline constexpr int min_width = 480;
inline constexpr int min_height = 320;
inline constexpr int max_side = 8000;

// Parses the arguments after --help and --version were handled. An unknown
// option or a bad --size is a usage error (a message, the usage line, status 2).
plot_options parse_options(int argc, char** argv);

}  // namespace cuekit::cueplot
