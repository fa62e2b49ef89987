"""What the picture tests of cueplot share: running the programs, reading an
SVG as a reader of its axes would, and decoding PNG screenshots (zlib and
struct only)."""

import os
import re
import struct
import subprocess
import zlib

SVG = "{http://www.w3.org/2000/svg}"


class Programs:
    def __init__(self, bin_dir):
        self.bin_dir = bin_dir

    def path(self, name):
        return os.path.join(self.bin_dir, name)

    def script(self, *commands):
        """The script written by commands run one after another (a list each)."""
        return b"".join(subprocess.run([self.path(c[0])] + c[1:], check=True, stdout=subprocess.PIPE).stdout
                        for c in commands)

    def plot(self, script, *args):
        r = subprocess.run([self.path("cueplot")] + list(args), input=script, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE)
        if r.returncode != 0 or r.stderr:
            raise AssertionError("cueplot %s: status %d, %s" % (args, r.returncode, r.stderr.decode()))
        return r.stdout


def entries(script):
    """The entries of a canonical script as tuples of nine numbers."""
    rows = []
    for line in script.decode().splitlines():
        f = line.split()
        rows.append(tuple(int(v) for v in f[:5]) + tuple(float(v) for v in f[5:8]) + (int(f[8]),))
    return rows


def arms(script):
    """The orbit with each arm made a kind of its own (2, 3, 4), as a script."""
    out, seen = [], {}
    for line in script.decode().splitlines():
        f = line.split()
        arm = seen.get(f[1], 0)
        seen[f[1]] = arm + 1
        out.append(" ".join([str(2 + arm)] + f[1:]))
    return ("\n".join(out) + "\n").encode()


def by_id(root, ident):
    for node in root.iter():
        if node.get("id") == ident:
            return node
    raise AssertionError("no element with id %s" % ident)


def linear(pairs):
    """The least-squares line through (value, pixel) pairs, as value -> pixel."""
    n = len(pairs)
    if n < 2:
        raise AssertionError("an axis with fewer than two labelled ticks: %s" % pairs)
    mv = sum(v for v, _ in pairs) / n
    mp = sum(p for _, p in pairs) / n
    slope = sum((v - mv) * (p - mp) for v, p in pairs) / sum((v - mv) ** 2 for v, _ in pairs)
    return lambda v: mp + slope * (v - mv), lambda p: mv + (p - mp) / slope


def axes(root, panel):
    """The axes of a panel ("plane" or "timeline") as its tick labels say
    them: (across, up), each a pair of functions value -> pixel and back; up is
    None for the timeline, whose rows are kinds."""
    group = by_id(root, panel)
    across, up = [], []
    for text in group.iter(SVG + "text"):
        if not re.fullmatch(r"-?\d+", (text.text or "")):
            continue
        value = int(text.text)
        if text.get("text-anchor") == "middle":
            across.append((value, float(text.get("x"))))
        elif panel == "plane" and text.get("text-anchor") == "end":
            up.append((value, float(text.get("y")) - 4))
    return linear(across), (linear(up) if panel == "plane" else None)


def frame(root, ident):
    r = by_id(root, ident)
    return tuple(float(r.get(k)) for k in ("x", "y", "width", "height"))


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError("%s is not a PNG" % path)
    at, idat, width = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise AssertionError("PNG of depth %d, colour type %d, interlace %d" % (depth, colour, interlace))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
        previous = line
    return width, height, rows


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def near_colour(pixel, colour, tolerance=40):
    return all(abs(p - c) <= tolerance for p, c in zip(pixel, colour))


def has_colour_near(rows, x, y, colour, radius=4):
    for j in range(int(y) - radius, int(y) + radius + 1):
        for i in range(int(x) - radius, int(x) + radius + 1):
            if 0 <= j < len(rows) and 0 <= i < len(rows[j]) and near_colour(rows[j][i], colour):
                return True
    return False


def count_colour(rows, box, colour):
    x, y, w, h = (int(round(v)) for v in box)
    return sum(1 for j in range(y, y + h) for i in range(x, x + w) if near_colour(rows[j][i], colour))
