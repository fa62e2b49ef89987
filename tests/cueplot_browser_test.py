#!/usr/bin/env python3
"""cueplot_browser_test.py <bin dir>: cueplot's pictures in a real browser,
Debian's chromium in headless mode, checked by the pixels of its screenshots.
The SVG of an orbit shows its 25 dots in their kinds' colours, in chromium
and in rsvg-convert alike; the HTML page with its time set by the address's
fragment shows the entries up to that time and none after, the latest
brighter, and its script reports no error.

Without chromium the test is skipped (status 77), except in CI (CI set),
where a missing browser is a failure."""

import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from cueplot_pictures import (Programs, arms, axes, by_id, entries, frame, has_colour_near, hex_colour, read_png,
                              count_colour)

programs = Programs(sys.argv[1])
chromium = shutil.which("chromium")
if chromium is None:
    if os.environ.get("CI"):
        print("FAIL: chromium is not installed; .ci/run installs it")
        sys.exit(1)
    print("skipped: chromium is not installed (apt-get install chromium)")
    sys.exit(77)

scratch = tempfile.mkdtemp(prefix="cueplot-browser-")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def browse(url, *what, width=960, height=540):
    """Runs headless chromium on the address with a fresh profile; returns its log."""
    profile = tempfile.mkdtemp(dir=scratch)
    command = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
               "--enable-logging=stderr", "--v=0", "--window-size=%d,%d" % (width, height)]
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    r = subprocess.run(command + list(what) + [url], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if r.returncode != 0:
        raise AssertionError("chromium %s: status %d\n%s" % (url, r.returncode, r.stderr.decode(errors="replace")))
    return r.stdout.decode(errors="replace"), r.stderr.decode(errors="replace")


def screenshot(url, name, **size):
    path = os.path.join(scratch, name)
    _, log = browse(url, "--screenshot=" + path, **size)
    console = [line for line in log.splitlines() if "CONSOLE" in line]
    check(not console, "%s: the page logged %s" % (url, console))
    return read_png(path)


def write(name, data):
    path = os.path.join(scratch, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def places(svg, rows):
    """Where the picture puts each entry, in pixels, as its axes say."""
    (x_of, _), (y_of, _) = axes(ET.fromstring(svg), "plane")
    return [(x_of(e[3]), y_of(e[4])) for e in rows]


def colours(svg):
    root = ET.fromstring(svg)
    return [hex_colour(r.get("fill")) for r in by_id(root, "legend") if r.tag.endswith("rect")]


# The orbit, as an image: each of its 25 dots in its kind's colour.
orbit = programs.script(["orbitgen", "0", "1", "0", "25"])
orbit_svg = programs.plot(orbit)
svg_path = write("orbit.svg", orbit_svg)
kinds = sorted({e[0] for e in entries(orbit)})
palette = colours(orbit_svg)
renders = [("chromium", screenshot("file://" + svg_path, "orbit-chromium.png"))]
if shutil.which("rsvg-convert"):
    png = os.path.join(scratch, "orbit-rsvg.png")
    subprocess.run(["rsvg-convert", "-o", png, svg_path], check=True)
    renders.append(("rsvg-convert", read_png(png)))
for renderer, (width, height, pixels) in renders:
    check((width, height) == (960, 540), "%s: a picture of %dx%d" % (renderer, width, height))
    for e, (x, y) in zip(entries(orbit), places(orbit_svg, entries(orbit))):
        colour = palette[kinds.index(e[0])]
        check(has_colour_near(pixels, x, y, colour, 2),
              "%s: no pixel of kind %d's colour at (%d, %d), pixel (%.0f, %.0f)" % (renderer, e[0], e[3], e[4], x, y))


# Three arms, a kind each (2, 3, 4), as a page with its time control set.
script = arms(programs.script(["orbitgen", "0", "1", "0", "300"]))
rows = entries(script)
svg = programs.plot(script)
where = places(svg, rows)
plane = frame(ET.fromstring(svg), "plane-frame")
blue, orange, green = colours(svg)[:3]
page = write("arms.html", programs.plot(script, "--html"))
url = "file://" + page

for t in (150, 299):
    dom, log = browse(url + "#t=%d" % t, "--dump-dom")
    check('data-ready="yes"' in dom and 'data-time="%d"' % t in dom, "t=%d: the page did not set itself to the time" % t)
    check("data-error=" not in dom and "<title>cueplot error" not in dom, "t=%d: the page reports an error" % t)
    check('id="time"' in dom and 'id="play"' in dom, "t=%d: no slider or play button" % t)
    width, height, pixels = screenshot(url + "#t=%d" % t, "arms-%d.png" % t, height=640)
    third = count_colour(pixels, plane, green)
    if t == 150:
        # Arm 2 joins after 200: nothing of its colour in the plane yet.
        check(third == 0, "t=150: %d pixels of the third arm's colour in the plane" % third)
        check(count_colour(pixels, plane, orange) > 0, "t=150: the second arm is not drawn")
        # The latest steps are drawn in full colour, the older ones faded.
        recent = [(x, y) for e, (x, y) in zip(rows, where) if e[0] == 2 and 140 <= e[1] <= 150]
        old = [(x, y) for e, (x, y) in zip(rows, where) if e[0] == 2 and (e[1] % 25) in (3, 4, 5)]
        check(all(has_colour_near(pixels, x, y, blue, 1) for x, y in recent), "t=150: a recent entry is not bright")
        check(not any(has_colour_near(pixels, x, y, blue, 1) for x, y in old), "t=150: an old entry is as bright as a new one")
        pale = tuple(round(0.35 * c + 0.65 * 255) for c in blue)
        check(all(has_colour_near(pixels, x, y, pale, 1) for x, y in old), "t=150: an old entry is not drawn faded")
    else:
        check(third > 0, "t=299: the third arm is not drawn")
        late = [(x, y) for e, (x, y) in zip(rows, where) if e[0] == 4 and e[1] >= 285]
        check(all(has_colour_near(pixels, x, y, green, 1) for x, y in late), "t=299: the third arm's last steps are missing")

# Past the limit the page has counts, not entries: its script still sets the
# timeline's cursor, and the plane keeps its cells.
counted = programs.script(["orbitgen", "0", "1", "0", "12000"])
page = write("counted.html", programs.plot(counted, "--html"))
dom, _ = browse("file://" + page + "#t=5000", "--dump-dom")
check('data-ready="yes"' in dom and 'data-time="5000"' in dom and "data-error=" not in dom,
      "a page of %d entries did not set itself to t=5000" % len(entries(counted)))
width, height, pixels = screenshot("file://" + page + "#t=5000", "counted.png", height=640)
counted_svg = programs.plot(counted)
# Both kinds of the orbit share every cell, and both show.
for rank, colour in enumerate(colours(counted_svg)):
    check(count_colour(pixels, frame(ET.fromstring(counted_svg), "plane-frame"), colour) > 0,
          "a page of counts shows no cell of kind rank %d" % rank)

shutil.rmtree(scratch, ignore_errors=True)
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
