// pullback: its argument and its rule; the filter loop does the rest.

#include <cstdint>

#include "cli/arguments.h"
#include "cli/filter_loop.h"

namespace cuekit::pullback {
namespace {

// Times from 8000 on move earlier by the amount, wrapping at 32 bits; each entry
// is judged once, by the time it was read with.
struct pull_back {
    uint32_t amount;

    static constexpr bool retimes = true;

    // Without a branch: whether a time moves follows the data, and a time
    // that stays is "moved" by 0, which the filter loop writes the same.
    verdict judge(int32_t, int32_t time, int32_t& new_time) const {
        uint32_t moves = time > 7999 ? 1u : 0u;
        new_time = static_cast<int32_t>(static_cast<uint32_t>(time) - (amount & (0u - moves)));
        return moves != 0 && amount != 0 ? verdict::retime : verdict::pass;
    }
};

constexpr program_info info = {
    "pullback",
    "usage: pullback <amount>\n",
    "Copies a script from standard input to standard output and moves every entry\n"
    "whose time is above 7999 earlier by the amount; all others pass unchanged.\n"
    "  <amount>  integer subtracted from those times (negative: moves them later)\n"
    "example: orbitgen 0 50 7 20000 | pullback 1000\n",
    1,
    true,
};

int run(int argc, char** argv) {
    const argument_list args = take_arguments(argc, argv, info);
    int32_t amount = int_argument(args.text[0], "<amount>");
    return filter_script(pull_back{static_cast<uint32_t>(amount)});
}

}  // namespace
}  // namespace cuekit::pullback

int main(int argc, char** argv) { return cuekit::pullback::run(argc, argv); }
