/* kindsieve, the naive way: one fscanf per entry, and one printf for every
   entry that is not of kind 10 or more at time 14300 or later. */
#include <stdio.h>

struct script_entry {
    int kind, time, d, x, y;
    double angle, zx, zy;
    int flag;
};

int main(void)
{
    struct script_entry e;

    while (fscanf(stdin, "%d %d %d %d %d %lf %lf %lf %d\n", &e.kind, &e.time, &e.d, &e.x, &e.y, &e.angle,
                  &e.zx, &e.zy, &e.flag) == 9) {
        if (e.time >= 14300 && e.kind > 9)
            continue;
        printf("%d %d %d %d %d %lf %lf %lf %d\n", e.kind, e.time, e.d, e.x, e.y, e.angle, e.zx, e.zy, e.flag);
    }
    return 0;
}
