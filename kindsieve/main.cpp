// kindsieve: its rule; the filter loop does the rest.

#include <cstdint>

#include "cli/arguments.h"
#include "cli/filter_loop.h"

namespace cuekit::kindsieve {
namespace {

// From time 14300 on, entries of kind 10 or more are cut; everything else passes.
struct kind_cut {
    static constexpr bool retimes = false;

    verdict judge(int32_t kind, int32_t time, int32_t&) const {
        return time >= 14300 && kind >= 10 ? verdict::drop : verdict::pass;
    }
};

constexpr program_info info = {
    "kindsieve",
    "usage: kindsieve\n",
    "Copies a script from standard input to standard output, dropping every entry\n"
    "whose kind is 10 or more and whose time is 14300 or more. It takes no\n"
    "arguments; any given are ignored.\n"
    "example: orbitgen 14000 50 7 1000 | kindsieve\n",
    0,
    true,
};

int run(int argc, char** argv) {
    take_arguments(argc, argv, info);
    return filter_script(kind_cut{});
}

}  // namespace
}  // namespace cuekit::kindsieve

int main(int argc, char** argv) { return cuekit::kindsieve::run(argc, argv); }
