#include "script_input.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "cli/arguments.h"
#include "cuekit/entry_reader.h"
#include "cuekit/input_stream.h"
#include "io/diagnostics.h"

namespace cueplot {

namespace {

// Reads one script to its end; false after a failure, which it reports. The
// reader's messages name a file operand ("cueplot: scene.txt: line 3: ...")
// but not standard input, as every program of the suite words them.
bool read_one(int fd, const char* name, entry_collector& entries) {
    cuekit::input_stream in(fd);
    cuekit::entry_reader reader(in);
    cuekit::script_entry e;
    while (read_entry(reader, e) == 0) entries.add(e);
    if (reader.clean_end()) return true;
    if (name == nullptr) {
        reader.report_failure();
    } else {
        const char* program = cuekit::program_name();
        std::string prefix = std::string(program) + ": " + name;
        cuekit::set_program_name(prefix.c_str());
        reader.report_failure();
        cuekit::set_program_name(program);
    }
    return false;
}

}  // namespace

int read_scripts(const std::vector<const char*>& files, entry_collector& entries) {
    if (files.empty()) return read_one(STDIN_FILENO, nullptr, entries) ? cuekit::exit_ok : cuekit::exit_failure;
    for (const char* name : files) {
        if (std::strcmp(name, "-") == 0) {
            if (!read_one(STDIN_FILENO, nullptr, entries)) return cuekit::exit_failure;
            continue;
        }
        int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            cuekit::print_message("%s: %s", name, std::strerror(errno));
            return cuekit::exit_failure;
        }
        bool clean = read_one(fd, name, entries);
        ::close(fd);
        if (!clean) return cuekit::exit_failure;
    }
    return cuekit::exit_ok;
}

}  // namespace cueplot
