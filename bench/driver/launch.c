/* Starts one measured command and reports how it ran.

   usage: cuekit-bench-launch [--fixed-layout] <program> [<argument>...]

   The command inherits standard input, output and error. When it has ended,
   one line goes to file descriptor 3:
       <wall seconds> <user seconds> <system seconds> <peak RSS KB> <status> <signal> <exec errno>

   Linux counts in a child's peak RSS the pages its parent had resident when it
   forked, so the measured command is forked from this small C program rather
   than from the C++ driver. For the same reason this file uses nothing but the
   C library. --fixed-layout turns off address-space randomisation for the
   command: where the libraries land decides how many of their pages the kernel
   maps around each fault, which moves a peak by some ten pages from run to run. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_seconds(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

static double seconds_of(struct timeval tv) { return (double)tv.tv_sec + (double)tv.tv_usec * 1e-6; }

int main(int argc, char **argv)
{
    int exec_pipe[2], exec_errno = 0, status = 0;
    struct rusage usage;
    double start, seconds;
    pid_t pid;
    FILE *report;
    int fixed_layout = argc > 1 && strcmp(argv[1], "--fixed-layout") == 0;
    char **command = argv + 1 + fixed_layout;

    if (argc < 2 + fixed_layout) {
        fputs("usage: cuekit-bench-launch [--fixed-layout] <program> [<argument>...]\n", stderr);
        return 2;
    }
    report = fdopen(3, "w");
    if (report == NULL || fcntl(3, F_SETFD, FD_CLOEXEC) != 0 || pipe2(exec_pipe, O_CLOEXEC) != 0) {
        perror("cuekit-bench-launch");
        return 1;
    }
    start = now_seconds();
    pid = fork();
    if (pid < 0) {
        perror("cuekit-bench-launch: fork");
        return 1;
    }
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        /* Where this is refused, the peaks are only noisier. */
        if (fixed_layout)
            personality(ADDR_NO_RANDOMIZE);
        execv(command[0], command);
        exec_errno = errno;
        (void)!write(exec_pipe[1], &exec_errno, sizeof exec_errno);
        _exit(127);
    }
    /* The reader sees the end of the output when the command ends, not when this program does. */
    close(0);
    close(1);
    close(exec_pipe[1]);
    while (read(exec_pipe[0], &exec_errno, sizeof exec_errno) < 0 && errno == EINTR)
        ;
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            perror("cuekit-bench-launch: wait4");
            return 1;
        }
    }
    seconds = now_seconds() - start;
    fprintf(report, "%.9f %.6f %.6f %ld %d %d %d\n", seconds, seconds_of(usage.ru_utime), seconds_of(usage.ru_stime),
            usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1, WIFSIGNALED(status) ? WTERMSIG(status) : 0,
            exec_errno);
    return fclose(report) == 0 ? 0 : 1;
}
