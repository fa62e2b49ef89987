#include "process_runner.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#ifndef CUEKIT_BIN_DIR
#error "CUEKIT_BIN_DIR names the directory of the built programs"
#endif

namespace cuekit::testing {

std::string program_path(const std::string& name) { return std::string(CUEKIT_BIN_DIR) + "/" + name; }
std::string baseline_path(const std::string& name) { return std::string(CUEKIT_BASELINE_DIR) + "/" + name + "_baseline"; }

namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void set_nonblocking(int fd) { check(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0, "fcntl"); }

double now_seconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

}  // namespace

run_result run_program(const std::string& path, const std::vector<std::string>& args, const run_options& options) {
    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2];
    bool feed = options.stdin_path.empty();
    bool collect = options.stdout_path.empty();
    if (feed) check(pipe2(in_pipe, O_CLOEXEC) == 0, "pipe");
    if (collect) check(pipe2(out_pipe, O_CLOEXEC) == 0, "pipe");
    check(pipe2(err_pipe, O_CLOEXEC) == 0, "pipe");

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        if (options.address_space_limit != 0) {
            rlimit limit = {options.address_space_limit, options.address_space_limit};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(124);
        }
        int in = feed ? in_pipe[0] : open(options.stdin_path.c_str(), O_RDONLY);
        int out = collect ? out_pipe[1] : open(options.stdout_path.c_str(), O_WRONLY);
        if (in < 0 || out < 0) _exit(125);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err_pipe[1], 2);
        execv(path.c_str(), argv.data());
        _exit(126);
    }

    if (feed) close(in_pipe[0]);
    if (collect) close(out_pipe[1]);
    close(err_pipe[1]);

    int to_child = feed ? in_pipe[1] : -1;
    int from_out = collect ? out_pipe[0] : -1;
    int from_err = err_pipe[0];
    if (to_child >= 0) {
        set_nonblocking(to_child);
        if (options.stdin_text.empty()) {
            close(to_child);
            to_child = -1;
        }
    }

    // The test itself must survive a child that stops reading its input.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);

    run_result result;
    std::size_t fed = 0;
    double deadline = now_seconds() + options.timeout_seconds;
    char chunk[65536];
    while (from_out >= 0 || from_err >= 0) {
        pollfd fds[3];
        int count = 0;
        if (to_child >= 0) fds[count++] = {to_child, POLLOUT, 0};
        if (from_out >= 0) fds[count++] = {from_out, POLLIN, 0};
        if (from_err >= 0) fds[count++] = {from_err, POLLIN, 0};
        int left_ms = static_cast<int>((deadline - now_seconds()) * 1000);
        if (left_ms <= 0) {
            result.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        int ready = poll(fds, count, left_ms);
        if (ready < 0 && errno == EINTR) continue;
        check(ready >= 0, "poll");
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            int fd = fds[i].fd;
            if (fd == to_child) {
                ssize_t n = write(fd, options.stdin_text.data() + fed, options.stdin_text.size() - fed);
                if (n > 0) fed += static_cast<std::size_t>(n);
                if (n < 0 && errno != EAGAIN) fed = options.stdin_text.size();  // the child closed its input
                if (fed == options.stdin_text.size()) {
                    close(to_child);
                    to_child = -1;
                }
                continue;
            }
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n > 0) {
                std::string& sink = fd == from_out ? result.out : result.err;
                sink.append(chunk, static_cast<std::size_t>(n));
                if (fd == from_out && options.stdout_limit != 0 && result.out.size() >= options.stdout_limit) {
                    close(from_out);
                    from_out = -1;
                }
            } else if (n == 0 || errno != EAGAIN) {
                close(fd);
                (fd == from_out ? from_out : from_err) = -1;
            }
        }
    }
    if (to_child >= 0) close(to_child);
    if (from_out >= 0) close(from_out);
    if (from_err >= 0) close(from_err);

    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    sigaction(SIGPIPE, &previous, nullptr);
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
    return result;
}

std::string describe(const run_result& r) {
    std::string text = "status " + std::to_string(r.status);
    if (r.signal != 0) text += ", signal " + std::to_string(r.signal);
    if (r.timed_out) text += ", timed out";
    text += "\n--- stdout (" + std::to_string(r.out.size()) + " bytes) ---\n" + r.out.substr(0, 4000);
    text += "\n--- stderr ---\n" + r.err;
    return text;
}

}  // namespace cuekit::testing
