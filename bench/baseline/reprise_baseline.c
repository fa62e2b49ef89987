/* reprise, the naive way: load the script into a fixed table with fscanf,
   move its times so that the lowest becomes 0, and print it <num> times, each
   copy one period after the last. */
#include <stdio.h>
#include <stdlib.h>

struct script_entry {
    int kind, time, d, x, y;
    double angle, zx, zy;
    int flag;
};

/* One slot more than the longest script, for the read that ends the loading. */
static struct script_entry script[1024];

static int read_entry(FILE *in, struct script_entry *e)
{
    return fscanf(in, "%d %d %d %d %d %lf %lf %lf %d\n", &e->kind, &e->time, &e->d, &e->x, &e->y,
                  &e->angle, &e->zx, &e->zy, &e->flag) == 9 ? 0 : 1;
}

/* Times wrap around in 32 bits; unsigned arithmetic keeps that defined. */
static int wrap_add(int a, int b) { return (int)((unsigned)a + (unsigned)b); }
static int wrap_sub(int a, int b) { return (int)((unsigned)a - (unsigned)b); }

int main(int argc, char **argv)
{
    int start, num, count, i, r, lowest, highest, period, offset;

    if (argc <= 2) {
        fputs("usage: reprise <time> <num>\n", stderr);
        return 0;
    }
    start = atoi(argv[1]);
    num = atoi(argv[2]);

    /* The last slot only ever takes the read that fails, so nothing lands past the table. */
    count = 0;
    while (count < 1023 && read_entry(stdin, &script[count]) == 0)
        count++;

    lowest = 99999999;
    highest = 0;
    for (i = 0; i < count; i++) {
        if (script[i].time < lowest)
            lowest = script[i].time;
        if (script[i].time > highest)
            highest = script[i].time;
    }
    for (i = 0; i < count; i++)
        script[i].time = wrap_sub(script[i].time, lowest);
    period = wrap_add(wrap_sub(highest, lowest), 25);

    offset = start;
    for (r = 0; r < num; r++) {
        for (i = 0; i < count; i++) {
            const struct script_entry *e = &script[i];
            printf("%d %d %d %d %d %lf %lf %lf %d\n", e->kind, wrap_add(e->time, offset), e->d, e->x, e->y,
                   e->angle, e->zx, e->zy, e->flag);
        }
        offset = wrap_add(offset, period);
    }
    return 0;
}
