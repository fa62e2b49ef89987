// The one process runner of the tests (process_runner.h): a child on pipes,
// polled until it ends or its time runs out.

#include "process_runner.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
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

// Joins the build directory set by CUEKIT_BIN_DIR and the name with a slash. Nothing looks at the
// disk here, so a program that was not built shows up later, as status 126 from the failed execv.
std::string program_path(const std::string& name) { return std::string(CUEKIT_BIN_DIR) + "/" + name; }
std::string baseline_path(const std::string& name) { return std::string(CUEKIT_BASELINE_DIR) + "/" + name + "_baseline"; }

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// The monotonic clock does not follow changes to the time of day, so setting the system clock
// during a run neither cuts a timeout short nor stretches it.
double now_seconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

namespace {

// The high-water mark of the resident memory of a running process, in kB; -1 when unknown.
long peak_resident_kb(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    std::FILE* f = std::fopen(path, "r");
    if (f == nullptr) return -1;
    long kb = -1;
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        // sscanf returns 1 only for the line that has the label and a number. Other lines leave kb
        // untouched, so a status text without that line still gives -1.
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    }
    std::fclose(f);
    return kb;
}

}  // namespace

// Forks the program with a pipe for each stream that is not a file or closed, then serves all the
// pipes from one poll loop, so neither side can block the other by filling one. The loop ends when
// every pipe is closed or the deadline passes; the child is then reaped and its end recorded.
run_result stream_program(const std::string& path, const std::vector<std::string>& args, const input_source& source,
                          const output_sink& sink, const run_options& options) {
    // An empty stdin_text still counts as feeding: the child gets a pipe that ends at once, not a
    // closed descriptor. When both a path and a close flag are set, the flag wins.
    bool feed = options.stdin_path.empty() && !options.close_stdin;
    bool collect = options.stdout_path.empty() && !options.close_stdout;
    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2];
    // Close-on-exec leaves the program only the copies made by dup2, which do not inherit the
    // flag. Otherwise it would hold the writing end of its own input and never see that input end.
    if (feed) check(pipe2(in_pipe, O_CLOEXEC) == 0, "pipe");
    if (collect) check(pipe2(out_pipe, O_CLOEXEC) == 0, "pipe");
    check(pipe2(err_pipe, O_CLOEXEC) == 0, "pipe");

    // The pointers borrow from path and args, which outlive the call. execv needs the null at the
    // end to find where the arguments stop.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        // An ignored signal stays ignored across exec, so the disposition is set either way,
        // whatever the test process itself inherited.
        signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        if (options.address_space_limit != 0) {
            rlimit limit = {options.address_space_limit, options.address_space_limit};
            // Setup failures leave with their own statuses: 124 for the limit, 125 for a file, 126
            // for execv. They arrive in result.status like any exit status. _exit skips the exit
            // handlers and the stdio buffers copied from the parent, which would otherwise run or
            // be flushed twice.
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(124);
        }
        // Standard input and output: a pipe's end, a file, or closed. Every
        // file is opened before any is closed, so none lands on a closed one.
        auto source_of = [](bool closed, bool piped, int pipe_end, const std::string& path, int flags) {
            int fd = closed ? -1 : piped ? pipe_end : open(path.c_str(), flags);
            if (!closed && fd < 0) _exit(125);
            return fd;
        };
        int in = source_of(options.close_stdin, feed, in_pipe[0], options.stdin_path, O_RDONLY);
        int out = source_of(options.close_stdout, collect, out_pipe[1], options.stdout_path, O_WRONLY);
        dup2(err_pipe[1], 2);
        for (int target : {0, 1}) {
            int fd = target == 0 ? in : out;
            if (fd < 0) {
                close(target);
            } else {
                dup2(fd, target);
            }
        }
        execv(path.c_str(), argv.data());
        _exit(126);
    }
    // The parent must drop the child's ends. While it held a writing end of stdout or stderr, read
    // would never report the end; while it held the reading end of stdin, a write after the
    // program quit would not fail.
    if (feed) close(in_pipe[0]);
    if (collect) close(out_pipe[1]);
    close(err_pipe[1]);

    // With SIGPIPE ignored, writing to a program that closed its input returns EPIPE instead of
    // killing the tests. This comes after the fork, so the child's own setting is unaffected.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);

    int to_child = feed ? in_pipe[1] : -1;
    int from_out = collect ? out_pipe[0] : -1;
    int from_err = err_pipe[0];
    // POLLOUT promises some room, not room for a whole piece of up to 256 KiB. A blocking write
    // could wait on a child that is itself waiting for its output to be read.
    if (feed) check(fcntl(to_child, F_SETFL, fcntl(to_child, F_GETFL) | O_NONBLOCK) == 0, "fcntl");

    run_result result;
    std::uint64_t delivered = 0;
    std::vector<char> pending(1 << 18);
    std::size_t pending_begin = 0, pending_end = 0;
    std::uint64_t next_sample = options.sample_every;
    std::vector<char> chunk(1 << 18);
    double deadline = now_seconds() + options.timeout_seconds;

    while (from_out >= 0 || from_err >= 0 || to_child >= 0) {
        // The source is asked again only once the last piece is fully written, so short writes
        // lose nothing. Closing the pipe is what tells the child that its input has ended.
        if (to_child >= 0 && pending_begin == pending_end) {
            pending_begin = 0;
            pending_end = source(pending.data(), pending.size());
            if (pending_end == 0) {
                close(to_child);
                to_child = -1;
            }
        }
        pollfd fds[3];
        int count = 0;
        if (to_child >= 0) fds[count++] = {to_child, POLLOUT, 0};
        if (from_out >= 0) fds[count++] = {from_out, POLLIN, 0};
        if (from_err >= 0) fds[count++] = {from_err, POLLIN, 0};
        // Both outputs may have closed earlier, and the source may just have ended; poll would
        // then have nothing to wait for.
        if (count == 0) break;
        // The deadline covers the whole run, not each wait. When poll returns 0 at its timeout, no
        // descriptor is ready and the next round lands here.
        int left_ms = static_cast<int>((deadline - now_seconds()) * 1000);
        if (left_ms <= 0) {
            result.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        int ready = poll(fds, static_cast<nfds_t>(count), left_ms);
        if (ready < 0 && errno == EINTR) continue;
        check(ready >= 0, "poll");
        for (int i = 0; i < count; ++i) {
            // Errors and hang-ups are reported in revents even though they were not asked for; the
            // write or read below then meets them and closes the descriptor.
            if (fds[i].revents == 0) continue;
            int fd = fds[i].fd;
            if (fd == to_child) {
                ssize_t n = write(fd, pending.data() + pending_begin, pending_end - pending_begin);
                if (n > 0) {
                    pending_begin += static_cast<std::size_t>(n);
                    result.fed += static_cast<std::uint64_t>(n);
                    // The threshold moves by fixed steps, so with 1000 it stands at 1000, 2000,
                    // 3000, however far a write overshoots. One write gives at most one sample.
                    if (options.sample_every != 0 && result.fed >= next_sample) {
                        long kb = peak_resident_kb(pid);
                        if (kb >= 0) result.peak_kb.push_back(kb);
                        next_sample += options.sample_every;
                    }
                } else if (n < 0 && errno != EAGAIN) {
                    result.input_refused = true;
                    close(to_child);
                    to_child = -1;
                }
                continue;
            }
            ssize_t n = read(fd, chunk.data(), chunk.size());
            if (n > 0) {
                if (fd == from_out) {
                    // The sink gets the whole chunk before the limit is checked, so a limit of 1
                    // may still deliver thousands of bytes.
                    sink(chunk.data(), static_cast<std::size_t>(n));
                    delivered += static_cast<std::uint64_t>(n);
                    if (options.stdout_limit != 0 && delivered >= options.stdout_limit) {
                        close(from_out);
                        from_out = -1;
                    }
                } else {
                    result.err.append(chunk.data(), static_cast<std::size_t>(n));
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
    // A signal can interrupt the wait; without the retry the child would stay unreaped and its
    // status unknown.
    while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    sigaction(SIGPIPE, &previous, nullptr);
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
    return result;
}

run_result run_program(const std::string& path, const std::vector<std::string>& args, const run_options& options) {
    std::size_t fed = 0;
    const std::string& text = options.stdin_text;
    // The references stay valid because stream_program returns before text and fed go away. For
    // 600000 bytes and a buffer of 262144 the calls return 262144, 262144, 75712 and then 0, which
    // ends the input.
    input_source source = [&text, &fed](char* buffer, std::size_t capacity) {
        std::size_t n = std::min(capacity, text.size() - fed);
        std::memcpy(buffer, text.data() + fed, n);
        fed += n;
        return n;
    };
    std::string out;
    output_sink sink = [&out](const char* data, std::size_t size) { out.append(data, size); };
    run_result result = stream_program(path, args, source, sink, options);
    result.out = std::move(out);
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


input_source repeated_input(std::string text, std::uint64_t times) {
    std::uint64_t left = times;
    std::size_t at = 0;
    // The position lives in the closure, so a copy of the function goes on from its own place. For
    // "abc" twice and a capacity of 4, the calls give "abca", "bc" and then 0.
    return [text = std::move(text), left, at](char* buffer, std::size_t capacity) mutable -> std::size_t {
        std::size_t filled = 0;
        while (filled < capacity && left > 0) {
            std::size_t n = std::min(capacity - filled, text.size() - at);
            std::memcpy(buffer + filled, text.data() + at, n);
            filled += n;
            at += n;
            if (at == text.size()) {
                at = 0;
                --left;
            }
        }
        return filled;
    };
}

void repeated_output_check::take(const char* data, std::size_t size) {
    // With nothing expected, the first byte that arrives is the difference; returning here also
    // keeps the modulo below from dividing by zero.
    if (expected.empty()) {
        if (size > 0 && first_difference == UINT64_MAX) first_difference = seen;
        seen += size;
        return;
    }
    // Chunks need not line up with the expected text. With 10 bytes expected and 23 seen, a chunk
    // of 12 is compared as 7 bytes from offset 3, then 5 from offset 0.
    std::size_t at = static_cast<std::size_t>(seen % expected.size());
    std::size_t done = 0;
    while (done < size) {
        std::size_t n = std::min(size - done, expected.size() - at);
        // Whole stretches are compared at once, and the byte loop runs only to place the first
        // difference. Later ones are not looked for, but seen keeps counting.
        if (first_difference == UINT64_MAX && std::memcmp(data + done, expected.data() + at, n) != 0) {
            for (std::size_t i = 0; i < n; ++i) {
                if (data[done + i] != expected[at + i]) {
                    first_difference = seen + done + i;
                    break;
                }
            }
        }
        done += n;
        at = 0;
    }
    seen += size;
}

}  // namespace cuekit::testing
