/* Copies standard input to standard output through user space: the floor of
   what any program that forms those bytes itself pays to move them.

   usage: cuekit-bench-copy [--offset N]

   It moves 1 MiB blocks with read() and write(), the way the suite's programs
   move their text, and widens a pipe on either side to 1 MiB as they do. It
   uses no splice, copy_file_range or sendfile.

   The block starts on a page boundary. On some processors the kernel's copy
   between its pages and a user buffer runs several times slower when the two
   addresses differ by 1 to 31 bytes modulo 4096, and a plain malloc of 1 MiB
   lands 16 bytes past a page (bench/README.md has the figures). --offset N
   starts the block N bytes past the boundary instead, to measure exactly that.
   Every read and write is checked; a failure is reported on stderr and ends
   it with status 1. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { block_size = 1 << 20, page_size = 4096 };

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
    void *memory;
    char *block;
    long offset = 0;
    char *end = NULL;

    if (argc == 3 && strcmp(argv[1], "--offset") == 0)
        offset = strtol(argv[2], &end, 10);
    if (!(argc == 1 || (argc == 3 && end != argv[2] && *end == '\0' && offset >= 0 && offset < page_size))) {
        fputs("usage: cuekit-bench-copy [--offset N]   (0 <= N < 4096)\n", stderr);
        return 2;
    }
    errno = posix_memalign(&memory, page_size, block_size + page_size);
    if (errno != 0)
        return fail("memory");
    block = (char *)memory + offset;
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
    free(memory);
    return 0;
}
