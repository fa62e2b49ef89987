/* driftgen written the plain way: atoi/atof, rand(), cos and printf. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

/* With a RAND_MAX of 2147483647 the cosine's argument runs from 0 to pi, so the result lies in -1
   to 1: a draw of 0 gives 1. */
static double jitter(void) { return cos(rand() / 2147483647.0 * 3.141592653589793); }

int main(int argc, char **argv) {
    int t, d, start, len, time, kind;
    double zx, zy, angle, zx_value, zy_value;

    if (argc < 7) {
        fputs("usage: driftgen <t> <d> <start> <len> <zx> <zy>\n", stderr);
        return 0;
    }
    t = atoi(argv[1]);
    d = atoi(argv[2]);
    start = atoi(argv[3]);
    len = atoi(argv[4]);
    zx = atof(argv[5]);
    zy = atof(argv[6]);

    time = start;
    /* len is an absolute end, itself excluded: start 100, len 103 and t 1 print times 100, 101 and
       102. */
    while (time < len) {
        /* rand() is never seeded, so runs repeat; changing the order of these draws changes the
           output. */
        zy_value = zy + 0.04 * jitter();
        zx_value = zx + 0.04 * jitter();
        angle = 0.02 * jitter();
        kind = 6 + rand() % 3;
        printf("%d %d %d 0 0 %lf %lf %lf 0\n", kind, time, d, angle, zx_value, zy_value);
        /* Times wrap around in two's complement. */
        time = (int)((unsigned)time + (unsigned)t);
    }
    return 0;
}
