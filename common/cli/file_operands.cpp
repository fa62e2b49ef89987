/*
 * Turns a command line into operands, then opens and closes them one at a time. Names are borrowed
 * from argv or literals, not copied. Each opened_file records whether its descriptor is to be
 * closed, which close_operand relies on.
 */
#include "cli/file_operands.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "io/diagnostics.h"

namespace cuekit {

std::vector<const char*> file_operands(int argc, char** argv, const flag_option* flags, int flag_count) {
    std::vector<const char*> files;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone "-" has no second character, so it falls through to the files, as an empty
        // argument does.
        if (!options_ended && arg[0] == '-' && arg[1] != '\0') {
            if (std::strcmp(arg, "--") == 0) {
                options_ended = true;
                continue;
            }
            bool known = false;
            for (int f = 0; f < flag_count; ++f) {
                if (std::strcmp(arg, flags[f].name) == 0) {
                    *flags[f].set = true;
                    known = true;
                }
            }
            if (!known) {
                print_message("unknown option: %s", arg);
                std::exit(exit_usage);
            }
            continue;
        }
        files.push_back(arg);
    }
    if (files.empty()) files.push_back("-");
    return files;
}

bool open_operand(const char* operand, opened_file& file) {
    if (std::strcmp(operand, "-") == 0) {
        file = {STDIN_FILENO, "<stdin>", false};
        return true;
    }
    int fd;
    // A signal can interrupt open before it finishes; that is retried, not reported.
    do {
        fd = ::open(operand, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        print_message("%s: %s", operand, std::strerror(errno));
        return false;
    }
    file = {fd, operand, true};
    return true;
}

void close_operand(opened_file& file) {
    // Standard input stays open; the reset clears owned, so a second call cannot close a reused
    // descriptor number.
    if (file.owned) ::close(file.fd);
    file = {};
}

}  // namespace cuekit
