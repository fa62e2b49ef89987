/* Copies standard input to standard output through user space: the floor of
   what any program that forms those bytes itself pays to move them.

   usage: cuekit-bench-copy [--offset N]
          cuekit-bench-copy --write-only BYTES

   It moves 1 MiB blocks with read() and write(), the way the suite's programs
   move their text, and widens a pipe on either side to 1 MiB as they do. It
   uses no splice, copy_file_range or sendfile.

   The block starts on a page boundary. On some processors the kernel's copy
   between its pages and a user buffer runs several times slower when the two
   addresses differ by 1 to 31 bytes modulo 4096, and a plain malloc of 1 MiB
   lands 16 bytes past a page (bench/README.md has the figures). --offset N
   starts the block N bytes past the boundary instead, to measure exactly that.

   --write-only BYTES reads nothing and writes BYTES bytes from the block, over
   and over: the floor of a program that only writes (a generator, or reprise,
   which holds its script), since the copy pays for reading its bytes as well.
   What the bytes say does not change what the kernel pays to move them.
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

static int write_all(const char *p, size_t n)
{
    for (size_t done = 0; done < n;) {
        ssize_t written = write(1, p + done, n - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail("write");
        }
        done += (size_t)written;
    }
    return 0;
}

static int copy(char *block)
{
    widen_pipe(0);
    for (;;) {
        ssize_t n = read(0, block, block_size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("read");
        }
        if (n == 0)
            return 0;
        if (write_all(block, (size_t)n) != 0)
            return 1;
    }
}

static int write_only(char *block, long long bytes)
{
    /* Entry-like text, though the kernel copies any bytes at the same cost. */
    static const char line[] = "3 8123 8000 9000 1 0.250000 -1.500000 2.000000 0\n";
    for (size_t i = 0; i < block_size; ++i)
        block[i] = line[i % (sizeof line - 1)];
    while (bytes > 0) {
        size_t n = bytes < block_size ? (size_t)bytes : block_size;
        if (write_all(block, n) != 0)
            return 1;
        bytes -= (long long)n;
    }
    return 0;
}

int main(int argc, char **argv)
{
    void *memory;
    long offset = 0;
    long long bytes = -1;
    char *end = NULL;
    int status;

    if (argc == 3 && strcmp(argv[1], "--offset") == 0) {
        offset = strtol(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0' || offset < 0 || offset >= page_size)
            end = NULL;
    } else if (argc == 3 && strcmp(argv[1], "--write-only") == 0) {
        bytes = strtoll(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0' || bytes < 0)
            end = NULL;
    }
    if (!(argc == 1 || (argc == 3 && end != NULL))) {
        fputs("usage: cuekit-bench-copy [--offset N]   (0 <= N < 4096)\n"
              "       cuekit-bench-copy --write-only BYTES\n", stderr);
        return 2;
    }
    errno = posix_memalign(&memory, page_size, block_size + page_size);
    if (errno != 0)
        return fail("memory");
    widen_pipe(1);
    status = bytes >= 0 ? write_only((char *)memory, bytes) : copy((char *)memory + offset);
    free(memory);
    return status;
}
