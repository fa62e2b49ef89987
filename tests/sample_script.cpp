// cuekit-sample-script <canonical|suite|messy> <entries> [seed]: the tests'
// sample scripts (script_samples.h) on standard output, for the benchmark and
// for trying a program by hand. canonical and suite are entry lines as printf
// writes them (suite: like the generators' lines), messy every other text
// fscanf reads for such entries.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "script_samples.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: cuekit-sample-script <canonical|suite|messy> <entries> [seed]\n", stderr);
        return 2;
    }
    std::size_t count = std::strtoull(argv[2], nullptr, 10);
    std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    cuekit::testing::sample_script script;
    if (std::strcmp(argv[1], "canonical") == 0) {
        script = cuekit::testing::canonical_script(seed, count);
    } else if (std::strcmp(argv[1], "suite") == 0) {
        script = cuekit::testing::suite_like_script(seed, count);
    } else if (std::strcmp(argv[1], "messy") == 0) {
        script = cuekit::testing::messy_script(seed, count);
    } else {
        std::fprintf(stderr, "cuekit-sample-script: no kind of script named %s\n", argv[1]);
        return 2;
    }
    if (std::fwrite(script.text.data(), 1, script.text.size(), stdout) != script.text.size() || std::fflush(stdout) != 0) {
        std::perror("cuekit-sample-script: write error");
        return 1;
    }
    return 0;
}
