#include <cstdint>

#include "cuekit/arguments.h"
#include "cuekit/filter_loop.h"

namespace {

// From time 14300 on, entries of kind 10 or more are cut; everything else passes.
struct kind_cut {
    static constexpr bool retimes = false;

    cuekit::verdict judge(int32_t kind, int32_t time, int32_t&) const {
        return time >= 14300 && kind >= 10 ? cuekit::verdict::drop : cuekit::verdict::pass;
    }
};

const cuekit::program_info info = {
    "kindsieve",
    "usage: kindsieve\n",
    "Copies a script from standard input to standard output, dropping every entry\n"
    "whose kind is 10 or more and whose time is 14300 or more. It takes no\n"
    "arguments; any given are ignored.\n"
    "example: orbitgen 14000 50 7 1000 | kindsieve\n",
    0,
    true,
};

}  // namespace

int main(int argc, char** argv) {
    cuekit::take_arguments(argc, argv, info);
    return cuekit::filter_script(kind_cut{});
}
