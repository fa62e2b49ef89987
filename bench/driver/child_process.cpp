/*
 * Runs one command through the launcher and gathers its output size, timings and exit state.
 * run_child opens every descriptor, forks an optional feeder for standard input, then forks the
 * launcher, drains the output, reads the launcher's report and only then reaps the children. That
 * order matters: a command blocked on a full pipe could not finish and be reported on. Descriptors
 * are opened close-on-exec, so the launcher keeps only those placed on 0 to 3. The remaining
 * functions interpret an outcome or find executables.
 */
#include "child_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cuekit::bench {

namespace {

// Output through a pipe is read and counted, and kept only when it is to be checked.
char sink_buffer[1 << 17];

// The measured command is forked from this small program (see launch.c).
const char* const launcher_path = CUEKIT_BENCH_LAUNCHER;

// write() may accept only part of the data, so this repeats until all of it is out; a signal's
// interruption is retried.
bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Runs in a forked child: writes the file to fd `copies` times, then ends.
[[noreturn]] void feed(int fd, const std::string& path, std::uint64_t copies) {
    // Signal dispositions survive fork. The default one ends the feeder at once when the command
    // stops reading early.
    std::signal(SIGPIPE, SIG_DFL);
    const std::size_t size = 1 << 20;
    char* block = static_cast<char*>(std::malloc(size));
    if (block == nullptr) _exit(1);
    for (std::uint64_t i = 0; i < copies; ++i) {
        // The file is reopened for each copy, so reading starts again at its first byte.
        int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) _exit(1);
        for (;;) {
            ssize_t n = read(in, block, size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) _exit(1);
            if (n == 0) break;
            if (!write_all(fd, block, static_cast<std::size_t>(n))) _exit(1);
        }
        close(in);
    }
    _exit(0);
}

}  // namespace

run_outcome run_child(const child_run& run) {
    run_outcome outcome;
    auto fail = [&outcome](const std::string& what) {
        outcome.error = what + ": " + std::strerror(errno);
        return outcome;
    };

    // Without a pipe, out_pipe[0] stays -1 and the file takes the pipe's writing end's place.
    int out_pipe[2] = {-1, -1};
    // An empty stdout_path selects the pipe.
    if (run.stdout_path.empty()) {
        if (pipe2(out_pipe, O_CLOEXEC) != 0) return fail("pipe");
    } else {
        out_pipe[1] = open(run.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out_pipe[1] < 0) return fail("open " + run.stdout_path);
    }

    int in_fd = -1;
    pid_t feeder = -1;
    if (run.input.copies > 0) {
        int feed_pipe[2];
        if (pipe2(feed_pipe, O_CLOEXEC) != 0) return fail("pipe");
        feeder = fork();
        if (feeder < 0) return fail("fork");
        if (feeder == 0) {
            close(feed_pipe[0]);
            // The feeder never calls exec, so close-on-exec does not help here. If it kept the
            // writing end, the driver would see no end of output while the feeder lived.
            if (out_pipe[0] >= 0) close(out_pipe[0]);
            close(out_pipe[1]);
            feed(feed_pipe[1], run.input.path, run.input.copies);
        }
        // The feeder must hold the only writing end, or the command would never see the end of its
        // input.
        close(feed_pipe[1]);
        in_fd = feed_pipe[0];
    } else {
        in_fd = open(run.input.path.empty() ? "/dev/null" : run.input.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (in_fd < 0) return fail("open " + run.input.path);
    }
    int err_fd = open(run.stderr_path.empty() ? "/dev/null" : run.stderr_path.c_str(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (err_fd < 0) return fail("open " + run.stderr_path);
    int capture_fd = -1;
    if (!run.capture_path.empty()) {
        capture_fd = open(run.capture_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (capture_fd < 0) return fail("open " + run.capture_path);
    }
    // The launcher reports how the command ran on this pipe, as its fd 3.
    int report_pipe[2];
    if (pipe2(report_pipe, O_CLOEXEC) != 0) return fail("pipe");
    // exec failure of the launcher is reported through this pipe; a successful exec closes it.
    int exec_pipe[2];
    if (pipe2(exec_pipe, O_CLOEXEC) != 0) return fail("pipe");

    // The list reads launcher, optional flag, command, its arguments, null. The pointers borrow
    // from run.argv and fixed_layout, which outlive the execv call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(launcher_path));
    std::string fixed_layout = "--fixed-layout";
    if (run.fixed_layout) argv.push_back(fixed_layout.data());
    for (const std::string& arg : run.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) return fail("fork");
    if (pid == 0) {
        // An ignored SIGPIPE would stay ignored across exec; the default lets a command die when
        // its reader is gone.
        std::signal(SIGPIPE, SIG_DFL);
        // The copies made by dup2 do not inherit close-on-exec, so they stay open in the launcher.
        dup2(in_fd, 0);
        dup2(out_pipe[1], 1);
        dup2(err_fd, 2);
        // dup2 onto the same number does nothing and would leave close-on-exec set, so the flag is
        // cleared by hand.
        if (report_pipe[1] == 3)
            fcntl(3, F_SETFD, 0);
        else
            dup2(report_pipe[1], 3);
        execv(argv[0], argv.data());
        // Saved first, because write() may change errno.
        int e = errno;
        ssize_t ignored = write(exec_pipe[1], &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    // While the parent held these writing ends, its own reads from the two pipes would never reach
    // their end.
    close(exec_pipe[1]);
    close(report_pipe[1]);
    // If the parent kept the reading end, a feeder whose command quit early would block on a full
    // pipe instead of getting SIGPIPE, and the wait for it below would hang.
    close(in_fd);
    close(out_pipe[1]);
    close(err_fd);

    int exec_errno = 0;
    // Blocks until the exec has succeeded or failed. On success the read returns 0 bytes and
    // exec_errno stays 0.
    while (read(exec_pipe[0], &exec_errno, sizeof exec_errno) < 0 && errno == EINTR) {
    }
    close(exec_pipe[0]);

    bool capture_ok = true;
    // Skipped when the output goes to a file.
    for (; out_pipe[0] >= 0;) {
        ssize_t n = read(out_pipe[0], sink_buffer, sizeof sink_buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        outcome.out_bytes += static_cast<std::uint64_t>(n);
        outcome.out_lines += static_cast<std::uint64_t>(std::count(sink_buffer, sink_buffer + n, '\n'));
        // After a failed store the loop still drains the pipe, so the command can run to its end;
        // the failure is reported later.
        if (capture_fd >= 0 && capture_ok) capture_ok = write_all(capture_fd, sink_buffer, static_cast<std::size_t>(n));
    }
    if (out_pipe[0] >= 0) close(out_pipe[0]);

    char report[256];
    std::size_t report_size = 0;
    for (;;) {
        // One byte is held back for the terminator that sscanf needs. A full buffer makes the
        // requested size 0, which ends the loop.
        ssize_t n = read(report_pipe[0], report + report_size, sizeof report - 1 - report_size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        report_size += static_cast<std::size_t>(n);
    }
    report[report_size] = '\0';
    close(report_pipe[0]);

    int launcher_status = 0;
    while (waitpid(pid, &launcher_status, 0) < 0 && errno == EINTR) {
    }
    // The feeder is a separate child and needs its own wait, or it would remain as a zombie.
    if (feeder > 0) {
        int feeder_status = 0;
        while (waitpid(feeder, &feeder_status, 0) < 0 && errno == EINTR) {
        }
    }
    if (capture_fd >= 0) {
        // Closing can bring up a write error that was delayed until then.
        if (close(capture_fd) != 0) capture_ok = false;
        if (!capture_ok) {
            outcome.error = "could not store the output in " + run.capture_path;
            return outcome;
        }
    }
    // Nothing was counted from a pipe in this mode, so the size is taken from the file once the
    // launcher has ended.
    if (!run.stdout_path.empty()) {
        struct stat st{};
        if (stat(run.stdout_path.c_str(), &st) != 0) return fail("stat " + run.stdout_path);
        outcome.out_bytes = static_cast<std::uint64_t>(st.st_size);
    }
    // Tested before the report, which is empty when the launcher never ran and would give a vaguer
    // message.
    if (exec_errno != 0) {
        outcome.error = std::string("cannot run ") + launcher_path + ": " + std::strerror(exec_errno);
        return outcome;
    }
    long peak = 0;
    int status = 0, signal = 0, command_errno = 0;
    // All seven fields must parse and the launcher itself must exit with 0. The command's own exit
    // status is one of the fields and may be anything.
    if (std::sscanf(report, "%lf %lf %lf %ld %d %d %d", &outcome.seconds, &outcome.user_seconds,
                    &outcome.system_seconds, &peak, &status, &signal, &command_errno) != 7 ||
        !WIFEXITED(launcher_status) || WEXITSTATUS(launcher_status) != 0) {
        outcome.error = "the launcher did not report on " + run.argv[0];
        return outcome;
    }
    // The launcher ran but could not execute the command.
    if (command_errno != 0) {
        outcome.error = "cannot run " + run.argv[0] + ": " + std::strerror(command_errno);
        return outcome;
    }
    // Set only here, so every earlier return leaves started false, even if some output was
    // counted.
    outcome.started = true;
    outcome.peak_rss_kb = peak;
    outcome.status = status;
    outcome.signal = signal;
    return outcome;
}

bool succeeded(const run_outcome& outcome) { return outcome.started && outcome.signal == 0 && outcome.status == 0; }

std::string describe_failure(const run_outcome& outcome, const std::string& stderr_path) {
    if (!outcome.started) return outcome.error;
    std::string text = outcome.signal != 0 ? "killed by signal " + std::to_string(outcome.signal)
                                           : "exit status " + std::to_string(outcome.status);
    int fd = stderr_path.empty() ? -1 : open(stderr_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        // At most 199 bytes are read, so a longer first line is cut short.
        char line[200];
        ssize_t n = read(fd, line, sizeof line - 1);
        close(fd);
        if (n > 0) {
            std::string first(line, static_cast<std::size_t>(n));
            first = first.substr(0, first.find('\n'));
            text += ": " + first;
        }
    }
    return text;
}

bool is_executable(const std::string& path) {
    struct stat st{};
    // Directories can pass the X_OK test too, hence the check for a regular file.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string find_in_path(const std::string& name) {
    // A name with a slash is a path already and is not searched for in PATH.
    if (name.find('/') != std::string::npos) return is_executable(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t begin = 0;
    // The comparison includes equality so that an empty last element counts: with "/bin:" the
    // second pass begins at 5, the string's length.
    while (begin <= dirs.size()) {
        std::size_t end = dirs.find(':', begin);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(begin, end - begin);
        // An empty element of PATH means the current directory.
        if (dir.empty()) dir.push_back('.');
        std::string candidate = dir + "/" + name;
        if (is_executable(candidate)) return candidate;
        begin = end + 1;
    }
    return {};
}

}  // namespace cuekit::bench
