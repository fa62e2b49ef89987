#include "script_input.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "cli/arguments.h"
#include "cuekit/entry_reader.h"
#include "cuekit/input_stream.h"
#include "io/diagnostics.h"

namespace cuekit::cueplot {

namespace {

// The integer of a canonical field at p (-?[0-9]+), and where it ends.
const char* canonical_int(const char* p, int32_t& value) {
    bool negative = *p == '-';
    p += negative;
    uint32_t magnitude = 0;
    while (*p >= '0' && *p <= '9') magnitude = magnitude * 10 + static_cast<uint32_t>(*p++ - '0');
    value = static_cast<int32_t>(negative ? 0 - magnitude : magnitude);
    return p;
}

// Counts the lines of a run of canonical lines: kind and time come with the
// run, x and y are read from the text (after " d "), and nothing else is
// converted, since counts need nothing else.
void count_run(const cuekit::canonical_run& run, entry_collector& entries) {
    for (std::size_t k = 0; k < run.count; ++k) {
        const cuekit::canonical_run::line& line = run.lines[k];
        const char* p = run.begin + line.time_end + 1;
        while (*p != ' ') ++p;
        int32_t x, y;
        p = canonical_int(p + 1, x);
        canonical_int(p + 1, y);
        entries.add_counted(line.kind, line.time, x, y);
    }
}

// Reads one script to its end; false after a failure, which it reports. The
// reader's messages name a file operand ("cueplot: scene.txt: line 3: ...")
// but not standard input, as every program of the suite words them.
bool read_one(int fd, const char* name, entry_collector& entries) {
    cuekit::input_stream in(fd);
    cuekit::entry_reader reader(in);
    cuekit::script_entry e;
    // Every field of the entries that are kept; past them, canonical lines
    // by the run, as the filters read them.
    bool more = true;
    while (more && !entries.binned()) {
        more = read_entry(reader, e) == 0;
        if (more) entries.add(e);
    }
    if (more) {
        cuekit::canonical_run run;
        cuekit::read_outcome r;
        while ((r = read_entry_run(reader, e, run)) != cuekit::read_outcome::failed) {
            if (r == cuekit::read_outcome::canonical) {
                count_run(run, entries);
            } else {
                entries.add(e);
            }
        }
    }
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

}  // namespace cuekit::cueplot
