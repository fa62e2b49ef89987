#!/usr/bin/env python3
"""cueplot_svg_test.py <bin dir>: cueplot's SVG read back as a reader of its
axes would read it. For a table of scripts, the dots in the plane sit at the
entries' (x, y) and their strokes point along their angles, the timeline's
ticks at their times, row by row; every picture is well-formed SVG 1.1 with
nothing of CSS; and a script of ten million entries, piped in, gives a picture
no larger than one of thirty thousand, in bounded memory."""

import math
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

from cueplot_pictures import SVG, Programs, arms, axes, by_id, entries

programs = Programs(sys.argv[1])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def parse(svg, what):
    root = ET.fromstring(svg)
    check(root.tag == SVG + "svg" and root.get("version") == "1.1", "%s: root is not an SVG 1.1 element" % what)
    check(svg.startswith(b'<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" '),
          "%s: no XML declaration or SVG namespace first" % what)
    for node in root.iter():
        check(node.tag != SVG + "style" and node.get("style") is None and node.get("class") is None,
              "%s: CSS in %s" % (what, node.tag))
    return root


def title(root):
    return by_id(root, "title").text


def segments(path, size=4):
    """The numbers of a path, `size` per segment: M x y l dx dy for a
    stroke, M x y v h for a tick."""
    numbers = [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", path)]
    return [numbers[i:i + size] for i in range(0, len(numbers), size)]


def check_plane(root, rows, what):
    """Every entry has a dot at its (x, y) and a stroke along its angle, in the row of its kind."""
    (x_of, x_back), (y_of, y_back) = axes(root, "plane")
    kinds = sorted({e[0] for e in rows})
    for rank, kind in enumerate(kinds):
        group = by_id(root, "plane-kind-%d" % rank)
        want = sorted((e[3], e[4]) for e in rows if e[0] == kind)
        got = sorted((round(x_back(float(c.get("cx")))), round(y_back(float(c.get("cy")))))
                     for c in group.iter(SVG + "circle"))
        check(got == want, "%s: kind %d: dots at %s, entries at %s" % (what, kind, got[:6], want[:6]))
        exact = max((abs(x_back(float(c.get("cx"))) - round(x_back(float(c.get("cx"))))) for c in group.iter(SVG + "circle")),
                    default=0)
        check(exact < 0.05, "%s: kind %d: a dot %.3f units off its integer place" % (what, kind, exact))
        strokes = segments(next(group.iter(SVG + "path")).get("d"))
        angles = [e[5] for e in rows if e[0] == kind]
        check(len(strokes) == len(angles), "%s: kind %d: %d strokes for %d entries" % (what, kind, len(strokes), len(angles)))
        for (x, y, dx, dy), angle in zip(strokes, angles):
            # y grows upwards in the script, downwards on screen.
            off = math.remainder(math.atan2(-dy, dx) - angle, 2 * math.pi)
            if not check(abs(off) < 0.03, "%s: kind %d: a stroke at %.3f for an angle of %.3f" %
                         (what, kind, math.atan2(-dy, dx), angle)):
                break


def check_timeline(root, rows, what):
    (t_of, t_back), _ = axes(root, "timeline")
    kinds = sorted({e[0] for e in rows})
    labels = [t.text for t in by_id(root, "timeline").iter(SVG + "text") if t.get("text-anchor") == "end"
              and t.text != "kind"]
    check(labels == [str(k) for k in kinds], "%s: timeline rows %s for kinds %s" % (what, labels, kinds))
    for rank, kind in enumerate(kinds):
        ticks = segments(next(by_id(root, "timeline-kind-%d" % rank).iter(SVG + "path")).get("d"), 3)
        got = sorted(round(t_back(x)) for x, _, _ in ticks)
        want = sorted(e[1] for e in rows if e[0] == kind)
        check(got == want, "%s: kind %d: ticks at %s, entries at %s" % (what, kind, got[:8], want[:8]))


orbit = programs.script(["orbitgen", "0", "1", "0", "25"])
three = programs.script(["orbitgen", "0", "1", "0", "300"])
drift = programs.script(["driftgen", "100", "40", "0", "400", "0.3", "0.3"])
sieved = subprocess.run([programs.path("kindsieve")], input=b"".join(
    b"%d %d 0 %d 0 0.5 0.3 0.3 1\n" % (kind, t, t - 14300) for t in range(14000, 14600, 10) for kind in (3, 12)),
    stdout=subprocess.PIPE, check=True).stdout

table = [
    ("an orbit's 25 steps", orbit, "standard input: 25 entries, time 0 to 24"),
    ("three arms", three, "standard input: 598 entries, time 0 to 299"),
    ("three arms, a kind each", arms(three), "standard input: 598 entries, time 0 to 299"),
    ("a drift", drift, "standard input: 4 entries, time 0 to 300"),
    ("a kindsieve cut", sieved, "standard input: 90 entries, time 14000 to 14590"),
    ("a single entry", b"-7 -5 0 3 -4 1.5 0 0 0\n", "standard input: 1 entry, time -5 to -5"),
]
for what, script, want_title in table:
    root = parse(programs.plot(script), what)
    rows = entries(script)
    check(title(root) == want_title, "%s: title %r" % (what, title(root)))
    check_plane(root, rows, what)
    check_timeline(root, rows, what)

# The orbit's dots lie on its circle of radius 50, whatever the truncation.
root = parse(programs.plot(orbit), "orbit")
(_, x_back), (_, y_back) = axes(root, "plane")
radii = [math.hypot(x_back(float(c.get("cx"))), y_back(float(c.get("cy")))) for c in by_id(root, "plane-marks").iter(SVG + "circle")]
check(len(radii) == 25 and all(48 <= r <= 50.01 for r in radii), "orbit: radii %s" % radii)

# The arms join after 100 and 200 elapsed: kind 3 has no tick before 101, kind 4 none before 201.
root = parse(programs.plot(arms(three)), "arms")
(_, t_back), _ = axes(root, "timeline")
for rank, start in ((1, 101), (2, 201)):
    ticks = segments(next(by_id(root, "timeline-kind-%d" % rank).iter(SVG + "path")).get("d"), 3)
    first = min(round(t_back(x)) for x, _, _ in ticks)
    check(first == start, "arm %d starts at %d, not %d" % (rank, first, start))

root = parse(programs.plot(b""), "no entries")
check(title(root) == "standard input: 0 entries" and not list(root.iter(SVG + "circle")), "no entries: %s" % title(root))

# Wider kinds than the palette: the eleventh smallest and beyond share one row.
many = b"".join(b"%d %d 0 %d 0 0 0 0 0\n" % (k, k, k) for k in range(30, 0, -1))
root = parse(programs.plot(many), "thirty kinds")
labels = [t.text for t in by_id(root, "timeline").iter(SVG + "text") if t.get("text-anchor") == "end" and t.text != "kind"]
check(labels == [str(k) for k in range(1, 11)] + ["other"], "thirty kinds: rows %s" % labels)
legend = [t.text for t in by_id(root, "legend").iter(SVG + "text")]
check(legend[-1] == "other kinds: 20" and legend[0] == "kind 1: 1", "thirty kinds: legend %s" % legend)


# Past the limit, the lines the writer wrote are counted from their text and
# the others converted: the same entries give the same picture either way, and
# a bad entry there stops reading with the picture of those before it.
canonical = programs.script(["orbitgen", "0", "1", "0", "11000"])
lines = canonical.decode().splitlines(True)
messy = "".join(l.replace(" ", "\t", 2).replace(" -", " -0") if i % 3 == 0 else l for i, l in enumerate(lines)).encode()
check(programs.plot(messy) == programs.plot(canonical), "past the limit, messy text gives another picture")
bad = subprocess.run([programs.path("cueplot")], input=canonical + b"1 2 x\n", stdout=subprocess.PIPE, stderr=subprocess.PIPE)
want = "cueplot: line %d: entry %d: field d: expected an integer, found \"x\"\n" % (len(lines) + 1, len(lines) + 1)
check(bad.returncode == 1 and bad.stderr.decode() == want and bad.stdout == programs.plot(canonical),
      "a bad entry past the limit: status %d, %r" % (bad.returncode, bad.stderr))


def piped(repeats):
    """cueplot's picture of an orbit repeated, generated in a pipe and never
    stored, with cueplot's own peak memory."""
    orbitgen = subprocess.Popen([programs.path("orbitgen"), "0", "1", "0", "1000"], stdout=subprocess.PIPE)
    reprise = subprocess.Popen([programs.path("reprise"), "0", str(repeats)], stdin=orbitgen.stdout, stdout=subprocess.PIPE)
    orbitgen.stdout.close()
    plot = subprocess.Popen([programs.path("cueplot")], stdin=reprise.stdout, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    reprise.stdout.close()
    out = plot.stdout.read()
    err = plot.stderr.read()
    _, status, usage = os.wait4(plot.pid, 0)
    plot.returncode = 0
    reprise.wait()
    orbitgen.wait()
    check(status == 0 and not err, "%d copies: status %d, %s" % (repeats, status, err))
    return out, usage.ru_maxrss


small, small_rss = piped(12)
large, large_rss = piped(3720)
for what, svg in (("30,000 entries", small), ("10 million entries", large)):
    root = parse(svg, what)
    check(not list(root.iter(SVG + "circle")), "%s: dots where counts were due" % what)
    cells = [p for p in by_id(root, "plane-marks").iter(SVG + "path")]
    check(cells, "%s: no cells in the plane" % what)
check(title(ET.fromstring(large)) == "standard input: 10036560 entries, time 0 to 3809255",
      "10 million: title %s" % title(ET.fromstring(large)))
check(len(large) <= len(small) * 1.1 + 2048 and len(large) < 200000,
      "10 million entries: %d bytes of picture, 30,000: %d" % (len(large), len(small)))
check(large_rss < small_rss + 4096, "10 million entries: peak RSS %d KB, 30,000: %d KB" % (large_rss, small_rss))

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
