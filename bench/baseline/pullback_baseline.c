/* pullback, the naive way: one fscanf and one printf per entry, moving every
   time above 7999 earlier by the amount. */
#include <stdio.h>
#include <stdlib.h>

struct script_entry {
    int kind, time, d, x, y;
    double angle, zx, zy;
    int flag;
};

int main(int argc, char **argv)
{
    struct script_entry e;
    int amount;

    if (argc < 2) {
        fputs("usage: pullback <amount>\n", stderr);
        return 0;
    }
    amount = atoi(argv[1]);
    while (fscanf(stdin, "%d %d %d %d %d %lf %lf %lf %d\n", &e.kind, &e.time, &e.d, &e.x, &e.y, &e.angle,
                  &e.zx, &e.zy, &e.flag) == 9) {
        /* The difference wraps around in 32 bits; unsigned arithmetic keeps that defined. */
        if (e.time > 7999)
            e.time = (int)((unsigned)e.time - (unsigned)amount);
        printf("%d %d %d %d %d %lf %lf %lf %d\n", e.kind, e.time, e.d, e.x, e.y, e.angle, e.zx, e.zy, e.flag);
    }
    return 0;
}
