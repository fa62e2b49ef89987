// Runs every file of the directories (or the files) named on the command line
// through a fuzz target once, without libFuzzer, so that the corpus is checked
// on every test run by any compiler. The target aborts on a fault; the name
// printed just before tells which input it was.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

// The exact bytes of the file in a buffer of exactly that size, so that the
// address sanitizer sees any read past the input.
bool replay(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "corpus_replay: cannot open %s\n", file.c_str());
        return false;
    }
    std::string bytes;
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) {
        std::fprintf(stderr, "corpus_replay: cannot read %s\n", file.c_str());
        return false;
    }
    std::unique_ptr<uint8_t[]> input(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), input.get());
    std::fprintf(stderr, "%s\n", file.c_str());
    LLVMFuzzerTestOneInput(input.get(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path, error)) {
            for (const auto& item : std::filesystem::directory_iterator(path, error)) {
                if (item.is_regular_file()) files.push_back(item.path());
            }
        } else if (std::filesystem::is_regular_file(path, error)) {
            files.push_back(path);
        }
        if (error) {
            std::fprintf(stderr, "corpus_replay: %s: %s\n", argv[i], error.message().c_str());
            return 1;
        }
    }
    // An empty or misnamed corpus must not pass as a clean run.
    if (files.empty()) {
        std::fprintf(stderr, "corpus_replay: no inputs found\n");
        return 1;
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        if (!replay(file)) return 1;
    }
    std::fprintf(stderr, "corpus_replay: %zu inputs replayed\n", files.size());
    return 0;
}
