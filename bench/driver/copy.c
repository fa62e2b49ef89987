/* Copies standard input to standard output through user space, as the floor of
   what any program writing those bytes pays.

   usage: cuekit-bench-copy

   It moves 1 MiB blocks with read() and write(), the way the suite's programs
   move their text, and widens a pipe on either side to 1 MiB as they do. It
   uses no splice, copy_file_range or sendfile: GNU cat copies file to file in
   the kernel, which no program that forms its own output can do, so cat is no
   fair floor when stdout is a regular file. Every read and write is checked;
   a failure is reported on stderr and ends it with status 1. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { block_size = 1 << 20 };

/* Where the kernel refuses (a lower pipe-max-size), the pipe keeps its size. */
static void widen_pipe(int fd)
{
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
        int current = fcntl(fd, F_GETPIPE_SZ);
        if (current >= 0 && current < block_size)
            (void)fcntl(fd, F_SETPIPE_SZ, block_size);
    }
}

static int fail(const char *what)
{
    fprintf(stderr, "cuekit-bench-copy: %s error: %s\n", what, strerror(errno));
    return 1;
}

int main(int argc, char **argv)
{
    char *block;
    (void)argv;
    if (argc != 1) {
        fputs("usage: cuekit-bench-copy\n", stderr);
        return 2;
    }
    block = malloc(block_size);
    if (block == NULL)
        return fail("memory");
    widen_pipe(0);
    widen_pipe(1);
    for (;;) {
        ssize_t n = read(0, block, block_size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("read");
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            ssize_t written = write(1, block + done, (size_t)(n - done));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return fail("write");
            }
            done += written;
        }
    }
    free(block);
    return 0;
}
