"""The scripts the benchmark feeds the programs, written from fixed seeds so that
every run of the benchmark reads the same bytes.

canonical: entry lines exactly as printf("%d %d %d %d %d %f %f %f %d\\n") writes
  them, as the suite's own programs write them; kinds 0 to 12 and times on both
  sides of 8000 and 14300, so that pullback and kindsieve have work to do.
messy: the same entries as any reader of the format must take them: plus signs,
  leading zeros, exponents, long reals, tabs, runs of blanks, CR-LF, blank lines
  and entries split across lines.
repeater: a 1000-entry script for reprise, times rising by 25.
"""

import os
import random

ENTRY = "%d %d %d %d %d %f %f %f %d\n"


def _entries(seed):
    """Endless entries as tuples of the nine fields."""
    rng = random.Random(seed)
    uniform, randint, chance = rng.uniform, rng.randint, rng.random
    while True:
        time = randint(-5000, -1) if chance() < 0.01 else randint(0, 30000)
        d = 40 if chance() < 0.5 else randint(-1000, 100000)
        # Angles fall without bound in orbitgen's output; a few print as
        # -0.000000 and a few are large.
        roll = chance()
        if roll < 0.01:
            angle = -uniform(0.0, 4e-7)
        elif roll < 0.02:
            angle = uniform(-9e8, 9e8)
        else:
            angle = uniform(-700.0, 0.02)
        yield (randint(0, 12), time, d, randint(-50, 50), randint(-50, 50), angle,
               uniform(0.26, 0.34), uniform(0.26, 0.34), randint(0, 1))


def canonical_text(entries=None, min_bytes=None, seed=20240601):
    """Canonical lines: `entries` of them, or as many as make `min_bytes`."""
    lines, size = [], 0
    for e in _entries(seed):
        if (entries is not None and len(lines) >= entries) or (min_bytes is not None and size >= min_bytes):
            break
        line = ENTRY % e
        lines.append(line)
        size += len(line)
    return "".join(lines)


def repeater_text(entries, seed=19700101):
    lines = []
    for i, e in zip(range(entries), _entries(seed)):
        lines.append(ENTRY % ((e[0] % 9, i * 25) + e[2:]))
    return "".join(lines)


_BLANKS = (" ", " ", " ", "  ", "\t", " \t ", "   ", "\t\t", "\n", " \r\n", "\n\n")
_LINE_ENDS = ("\n", "\n", "\r\n", "\r\n", " \n", "\t\r\n", "\n\n", "\r\n\r\n", " ", "\n \t")
_REAL_FORMATS = ("%.6e", "%.10E", "%+.9f", "%.17g", "%.3f", "%f", "%f", "%f")


def _messy_integer(rng, value):
    roll = rng.randrange(6)
    if roll == 0 and value >= 0:
        return "+%d" % value
    if roll in (1, 2):
        sign = "-" if value < 0 else ("+" if rng.random() < 0.3 else "")
        return sign + "%0*d" % (rng.randint(2, 12), abs(value))
    return "%d" % value


def _messy_real(rng, value):
    roll = rng.randrange(10)
    if roll == 8:
        return "%d" % int(value)  # a bare integer is a real too
    if roll == 9:
        # Leading zeros, or a fraction without its leading 0.
        text = "%.7f" % value
        sign, digits = ("-", text[1:]) if text[0] == "-" else ("", text)
        if digits.startswith("0.") and rng.random() < 0.5:
            return sign + digits[1:]
        return sign + "0" * rng.randint(1, 4) + digits
    return _REAL_FORMATS[roll] % value


def messy_text(entries, seed=20240601):
    rng = random.Random(seed + 1)
    parts = []
    for n, e in zip(range(entries), _entries(seed)):
        if rng.random() < 0.05:
            parts.append(rng.choice(_BLANKS))
        for value in e[:5]:
            parts += (_messy_integer(rng, value), rng.choice(_BLANKS))
        for value in e[5:8]:
            parts += (_messy_real(rng, value), rng.choice(_BLANKS))
        parts.append(_messy_integer(rng, e[8]))
        # The last entry ends its line, so the text ends cleanly.
        parts.append("\n" if n + 1 == entries else rng.choice(_LINE_ENDS))
    return "".join(parts)


def write_once(path, make_text):
    """Writes make_text() to path unless a file written since this module last
    changed is already there (generating a million messy entries takes seconds)."""
    if os.path.exists(path) and os.path.getmtime(path) >= os.path.getmtime(__file__):
        return path
    with open(path + ".part", "w", newline="") as f:
        f.write(make_text())
    os.replace(path + ".part", path)
    return path
