// The filters in a live pipeline: an input that stays open, a terminal at
// either end, descriptors handed over in non-blocking mode. Each entry must
// come out as soon as the byte after its last field has come in.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "process_runner.h"
#include "script_samples.h"

namespace {

using namespace cuekit::testing;

// Every step of a live run must show its output well within this, even on a
// loaded machine; a filter that waits for more input would take forever.
constexpr double step_seconds = 2.0;

void set_flag(int fd, int flag) { check(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | flag) == 0, "fcntl"); }

// A pseudo-terminal: the test holds the master, the program gets the slave.
struct terminal {
    int master = -1;
    int slave = -1;
};

terminal open_terminal() {
    terminal t;
    t.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    check(t.master >= 0, "posix_openpt");
    check(grantpt(t.master) == 0 && unlockpt(t.master) == 0, "grantpt");
    t.slave = open(ptsname(t.master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    check(t.slave >= 0, "open pty slave");
    return t;
}

// How the program's standard input and output are handed over.
struct ends {
    const char* name;
    bool input_terminal = false;   // stdin a terminal (a script typed line by line), else a pipe
    bool output_terminal = false;  // stdout a terminal, else a pipe
    bool input_nonblocking = false;
    bool output_nonblocking = false;
};

// A filter running with its input held open by the test, which writes to it
// and reads what comes out as it goes.
class live_filter {
public:
    live_filter(const std::string& program, const std::vector<std::string>& args, const ends& how,
                bool ignore_sigpipe = false)
        : input_terminal_(how.input_terminal) {
        std::signal(SIGPIPE, SIG_IGN);  // the test itself outlives a child that stops reading
        int child_in, child_out, err_pipe[2];
        if (how.input_terminal) {
            terminal t = open_terminal();
            // Lines as typed, without the echo.
            termios mode;
            check(tcgetattr(t.slave, &mode) == 0, "tcgetattr");
            mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            check(tcsetattr(t.slave, TCSANOW, &mode) == 0, "tcsetattr");
            to_child_ = t.master;
            child_in = t.slave;
        } else {
            int fds[2];
            check(pipe2(fds, O_CLOEXEC) == 0, "pipe");
            child_in = fds[0];
            to_child_ = fds[1];
        }
        if (how.output_terminal) {
            terminal t = open_terminal();
            // Bytes as written: no CR added before each line feed.
            termios mode;
            check(tcgetattr(t.slave, &mode) == 0, "tcgetattr");
            cfmakeraw(&mode);
            check(tcsetattr(t.slave, TCSANOW, &mode) == 0, "tcsetattr");
            from_child_ = t.master;
            child_out = t.slave;
        } else {
            int fds[2];
            check(pipe2(fds, O_CLOEXEC) == 0, "pipe");
            from_child_ = fds[0];
            child_out = fds[1];
        }
        if (how.input_nonblocking) set_flag(child_in, O_NONBLOCK);
        if (how.output_nonblocking) set_flag(child_out, O_NONBLOCK);
        check(pipe2(err_pipe, O_CLOEXEC) == 0, "pipe");

        std::vector<char*> argv;
        std::string path = program_path(program);
        argv.push_back(path.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        check(pid_ >= 0, "fork");
        if (pid_ == 0) {
            signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
            dup2(child_in, 0);
            dup2(child_out, 1);
            dup2(err_pipe[1], 2);
            execv(path.c_str(), argv.data());
            _exit(126);
        }
        close(child_in);
        close(child_out);
        close(err_pipe[1]);
        from_err_ = err_pipe[0];
        set_flag(from_child_, O_NONBLOCK);
        set_flag(from_err_, O_NONBLOCK);
    }

    ~live_filter() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {to_child_, from_child_, from_err_}) {
            if (fd >= 0) close(fd);
        }
    }

    void send(const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::write(to_child_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // the program has gone; its status tells why
            done += static_cast<std::size_t>(n);
        }
    }

    // Reads what the program writes until there are `size` bytes of it in all,
    // or the time runs out, or its output ends; returns all of it so far.
    const std::string& output_after(std::size_t size, double seconds) {
        double deadline = now_seconds() + seconds;
        while (out_.size() < size && from_child_ >= 0) {
            int left_ms = static_cast<int>((deadline - now_seconds()) * 1000);
            if (left_ms <= 0) break;
            pollfd p = {from_child_, POLLIN, 0};
            if (poll(&p, 1, left_ms) <= 0) continue;
            if (!read_some(from_child_, out_)) {
                close(from_child_);
                from_child_ = -1;
            }
        }
        return out_;
    }

    // The end of the input: the pipe closed, or the terminal's end-of-file
    // character at the start of a line.
    void close_input() {
        if (input_terminal_) {
            send("\x04");
            return;
        }
        close(to_child_);
        to_child_ = -1;
    }

    // The reader of the output goes away.
    void close_output() {
        close(from_child_);
        from_child_ = -1;
    }

    // Waits at most `seconds` for the program to end, reading all it writes.
    run_result finish(double seconds) {
        run_result r;
        double deadline = now_seconds() + seconds;
        int wait_status = 0;
        for (;;) {
            if (from_child_ >= 0) {
                output_after(SIZE_MAX, 0.01);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            drain_errors();
            pid_t done = waitpid(pid_, &wait_status, WNOHANG);
            if (done == pid_) break;
            if (now_seconds() > deadline) {
                r.timed_out = true;
                kill(pid_, SIGKILL);
                waitpid(pid_, &wait_status, 0);
                break;
            }
        }
        pid_ = -1;
        output_after(SIZE_MAX, 0.2);
        drain_errors();
        r.out = out_;
        r.err = err_;
        if (WIFEXITED(wait_status)) r.status = WEXITSTATUS(wait_status);
        if (WIFSIGNALED(wait_status)) r.signal = WTERMSIG(wait_status);
        return r;
    }

private:
    void drain_errors() {
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(from_err_, chunk, sizeof chunk)) > 0) err_.append(chunk, static_cast<std::size_t>(n));
    }

    // False at the end of the stream (for a terminal, EIO once the program's
    // side has closed); true while it may bring more.
    static bool read_some(int fd, std::string& into) {
        char chunk[65536];
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            into.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        return n < 0 && (errno == EAGAIN || errno == EINTR);
    }

    bool input_terminal_;
    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    int from_err_ = -1;
    std::string out_;
    std::string err_;
};

struct filter_program {
    const char* name;
    std::vector<std::string> args;
};
const filter_program filters[] = {{"pullback", {"1000"}}, {"kindsieve", {}}};

// What the program writes for a complete input, read from a file: the
// plain path, which the other tests hold to the C library.
std::string reference_output(const filter_program& f, const std::string& input) {
    // One file per test process: CTest runs the tests side by side.
    std::string path = ::testing::TempDir() + "live_stream_input_" + std::to_string(getpid()) + ".txt";
    FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr, "fopen");
    std::fwrite(input.data(), 1, input.size(), file);
    std::fclose(file);
    run_options options;
    options.stdin_path = path;
    return run_program(program_path(f.name), f.args, options).out;
}

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The part of an input given so far whose entries are complete: a field that
// runs to the end of what was given may still grow, so it is cut off. (The
// sample scripts never join the last field of an entry to the next one.)
std::string complete_part(const std::string& given) {
    std::size_t end = given.size();
    while (end > 0 && !is_blank(given[end - 1])) --end;
    return given.substr(0, end);
}

// Gives the program the pieces one by one; after each, everything complete so
// far must come out within the step's time, and nothing more.
void expect_live(const filter_program& f, const ends& how, const std::vector<std::string>& pieces) {
    live_filter live(f.name, f.args, how);
    std::string given;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        given += pieces[k];
        std::string want = reference_output(f, complete_part(given));
        live.send(pieces[k]);
        const std::string& got = live.output_after(want.size(), step_seconds);
        ASSERT_EQ(got, want) << f.name << ", " << how.name << ", after piece " << k << " of the input:\n" << given;
    }
    live.close_input();
    run_result r = live.finish(10);
    EXPECT_EQ(r.status, 0) << f.name << ", " << how.name << "\n" << describe(r);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, reference_output(f, given));
}

const ends every_way[] = {
    {"pipe to pipe"},
    {"pipe to terminal", false, true},
    {"terminal to pipe", true, false},
    {"non-blocking input", false, false, true, false},
    {"non-blocking output", false, false, false, true},
    {"non-blocking terminals", true, true, true, true},
};

// Canonical lines, text to convert, entries over several lines or ending in
// blanks, and last fields that grow after a pause.
const std::vector<std::string> pieces = {
    "1 9000 0 0 0 0 0 0 0\n",
    "1 9001 40 35 -35 -0.785398 0.300000 0.310000 1\n",
    "12 15000 1 2 3 0.500000 0.250000 0.125000 1\n",
    "1 9002 0 0 0 0 0 0 7",
    "5\n",
    "2 9003\n0 0 0",
    " 0.5 1e0 -2.5 1\t",
    "\r\n\n  ",
    "3 8000 0 0 0 0.000000 0.000000 0.000000 1\n14 20000 0 0 0 0 0 0 1\n4 8001 0 0 0 0.1",
    "25 0 0 1\n",
};

// A terminal hands over whole lines only.
const std::vector<std::string> lines = {
    "1 9000 0 0 0 0 0 0 0\n",
    "1 9001 40 35 -35 -0.785398 0.300000 0.310000 1\n",
    "12 15000 1 2 3 0.500000 0.250000 0.125000 1\n",
    "2 9003\n",
    "0 0 0 0.5 1e0 -2.5 1\n",
    "\n",
    "3 8000 0 0 0 0.000000 0.000000 0.000000 1\n14 20000 0 0 0 0 0 0 1\n",
};

TEST(LiveStream, EachEntryPassesAsSoonAsItIsComplete) {
    for (const filter_program& f : filters) {
        for (const ends& how : every_way) expect_live(f, how, how.input_terminal ? lines : pieces);
    }
}

// Any text, cut anywhere: the entries that are complete, and only those.
TEST(LiveStream, WhatHasComeOfAnyTextPassesOn) {
    std::mt19937_64 random(77);
    for (const filter_program& f : filters) {
        for (const sample_script& script : {suite_like_script(5, 300), messy_script(6, 300), canonical_script(7, 300)}) {
            std::vector<std::string> cut;
            for (std::size_t at = 0; at < script.text.size();) {
                std::size_t n = std::min<std::size_t>(1 + random() % 700, script.text.size() - at);
                cut.push_back(script.text.substr(at, n));
                at += n;
            }
            expect_live(f, every_way[0], cut);
        }
    }
}

// A consumer that goes away while the input is still open ends the program at
// its next write, as a write error ends it anywhere.
TEST(LiveStream, AClosedOutputEndsItWhileItWaits) {
    const std::string entry = "1 9000 0 0 0 0.000000 0.000000 0.000000 0\n";
    for (const filter_program& f : filters) {
        for (bool ignore_sigpipe : {false, true}) {
            live_filter live(f.name, f.args, every_way[0], ignore_sigpipe);
            live.send(entry);
            ASSERT_EQ(live.output_after(1, step_seconds).size(), entry.size()) << f.name;
            live.close_output();
            live.send(entry);
            run_result r = live.finish(step_seconds * 5);
            ASSERT_FALSE(r.timed_out) << f.name;
            if (ignore_sigpipe) {
                EXPECT_EQ(r.status, 1) << describe(r);
                EXPECT_EQ(r.err, std::string(f.name) + ": write error: Broken pipe\n");
            } else {
                EXPECT_EQ(r.signal, SIGPIPE) << describe(r);
                EXPECT_EQ(r.err, "");
            }
        }
    }
}

// Megabytes through non-blocking ends, with the input late to start and the
// output read late, so that reads and writes find nothing ready and wait.
TEST(LiveStream, NonBlockingEndsAreWaitedOn) {
    sample_script script = suite_like_script(9, 60000);
    std::string text = script.text + messy_script(10, 20000).text;
    for (const filter_program& f : filters) {
        std::string want = reference_output(f, text);
        for (const ends& how : {every_way[3], every_way[4], ends{"both non-blocking", false, false, true, true}}) {
            live_filter live(f.name, f.args, how);
            std::thread feeder([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                live.send(text);
                live.close_input();
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            run_result r = live.finish(120);
            feeder.join();
            EXPECT_EQ(r.status, 0) << f.name << ", " << how.name << "\n" << describe(r);
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(r.out == want) << f.name << ", " << how.name << ": " << r.out.size() << " bytes of "
                                       << want.size();
        }
    }
}

}  // namespace
