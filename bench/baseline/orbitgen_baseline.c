/* orbitgen the naive way: atoi, rand(), cos, sin and one printf per line. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

static double jitter(void) { return cos(rand() / 2147483647.0 * 3.141592653589793); }

static void write_line(int n, double offset, int time, int d) {
    /* One full turn takes 25 steps of n, whatever the time step. At n 0 with no offset, phi is
       minus a quarter turn, which gives x 0 and y -50 once the conversion to int drops the
       fraction. */
    double theta = (2 * n) * 3.141592653589793 / 25 - offset;
    double phi = theta - 1.5707963267948966;
    int x = 50 * cos(phi);
    int y = 50 * sin(phi);
    double zy = 0.3 + 0.04 * jitter();
    double zx = 0.3 + 0.04 * jitter();
    double angle = 0.02 * jitter() - theta;
    int kind = rand() % 2;
    printf("%d %d %d %d %d %lf %lf %lf 1\n", kind, time, d, x, y, angle, zx, zy);
}

int main(int argc, char **argv) {
    if (argc < 5) {
        fputs("usage: orbitgen <start> <t> <d> <len>\n", stderr);
        return 0;
    }
    int start = atoi(argv[1]);
    int t = atoi(argv[2]);
    int d = atoi(argv[3]);
    int len = atoi(argv[4]);
    int n = 0;
    int elapsed = 0;
    /* len is a duration counted from start, not an end time. */
    while (elapsed < len) {
        write_line(n, 0.0, start + elapsed, d);
        /* The second line trails by a third of a turn and begins at elapsed 101; the third trails
           by two thirds and begins at 201. */
        if (elapsed > 100) write_line(n, 2.0943951023931953, start + elapsed, d);
        if (elapsed > 200) write_line(n, 4.1887902047863905, start + elapsed, d);
        elapsed = elapsed + t;
        n = n + 1;
    }
    return 0;
}
