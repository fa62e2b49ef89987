"""The benchmark's figures as the Markdown that goes into the README."""


def _time(seconds):
    return f"{seconds:.2f} s" if seconds >= 1 else f"{seconds * 1000:.1f} ms"


def _ratio(value):
    if value is None:
        return "-"
    return f"{value:.0f}x" if value >= 100 else f"{value:.1f}x" if value >= 10 else f"{value:.2f}x"


def _rate(value):
    return f"{value / 1e6:.2f} M" if value >= 1e6 else f"{value / 1e3:.1f} k"


def grouped(n):
    return f"{n:,}"


def megabytes(n):
    return f"{n / 1e6:.1f} MB" if n < 1e9 else f"{n / 1e9:.2f} GB"


def _over(a, b):
    return a / b if a is not None and b else None


def timing_table(rows):
    lines = ["| program | input | stdout | time | MB/s | entries/s | vs C loop | vs mawk | time / copy | ceiling |",
             "|---|---|---|--:|--:|--:|--:|--:|--:|--:|"]
    for r in rows:
        ours = r["ours"]
        lines.append(" | ".join([
            f"| `{r['title']}`", r["input"], r["sink"], _time(ours), f"{r['bytes'] / 1e6 / ours:.1f}",
            _rate(r["entries"] / ours), _ratio(_over(r["c_loop"], ours)), _ratio(_over(r.get("mawk"), ours)),
            _ratio(_over(ours, r["copy"])), _ratio(_over(r["c_loop"], r["copy"])) + " |"]))
    return lines


def writers_table(rows):
    """The rows of the programs that only write, against writing their bytes with no read."""
    lines = ["| program | stdout | ours | copy | write only | ours / write only | C loop / write only |",
             "|---|---|--:|--:|--:|--:|--:|"]
    for r in rows:
        if r.get("write") is None:
            continue
        lines.append(f"| `{r['title']}` | {r['sink']} | {_time(r['ours'])} | {_time(r['copy'])} | {_time(r['write'])} "
                     f"| {_ratio(_over(r['ours'], r['write']))} | {_ratio(_over(r['c_loop'], r['write']))} |")
    return lines if len(lines) > 2 else []


def memory_table(rows):
    lines = ["| program | small run | peak RSS | large run | peak RSS | growth |", "|---|---|--:|---|--:|--:|"]
    for r in rows:
        small, large = r["small"], r["large"]
        growth_kb = large["peak_kb"] - small["peak_kb"]
        if r["kind"] == "per entry":
            growth = f"{growth_kb * 1024 / (large['entries'] - small['entries']):.1f} B per entry"
        else:
            growth = f"{growth_kb:.0f} KB"
        lines.append(f"| `{r['program']}` | {small['what']} | {small['peak_kb']:.0f} KB | {large['what']} "
                     f"| {large['peak_kb']:.0f} KB | {growth} |")
    return lines


def markdown(run, rows, alignment, memory, notes):
    m = run["machine"]
    out = [
        f"Measured by `bench/run{' --quick' if run['quick'] else ''}` on {m['cpu']}, {m['cpus']} logical CPUs, "
        f"{m['kernel']}, {m['libc']}.  ",
        f"Programs: {m['cxx']}, {m['build']}; C loops: {m['cc']}, -O2; {m['mawk']}; {m['hyperfine']}.  ",
        f"Median of {run['rounds']} interleaved round{'s' if run['rounds'] != 1 else ''} of hyperfine, one run of "
        "every command in each; a run is "
        "timed from start to exit, stdout into a pipe read by `dd bs=1M` (pipe) or into a regular file the shell "
        f"truncates before each run (file); MB = 10^6 bytes. {run['timestamp']}, {run['label']}.",
        "",
    ]
    out += timing_table(rows)
    out += [
        "",
        "*vs C loop*, *vs mawk*: their time over ours, on the same input into the same stdout; *time / copy*: ours "
        "over that of a page-aligned copy of the same bytes to the same stdout (`cuekit-bench-copy`, 1 MiB "
        "read/write blocks); *ceiling*: the C loop's time over the copy's, the most any program writing these "
        "bytes there could reach against the C loop.",
        "",
    ]
    writers = writers_table(rows)
    if writers:
        out += [
            "Programs that only write, against *write only* (`cuekit-bench-copy --write-only BYTES`): the same "
            "number of bytes written from a page-aligned 1 MiB block already in memory, with no read, the least "
            "any program writing them there pays. The copy reads its bytes as well, so a program that only "
            "writes can be faster than the copy; *C loop / write only* is the most it could reach against the "
            "C loop.",
            "",
        ] + writers + [""]
    aligned, offset = alignment
    # With --quick's small text, both lie within the noise of the shell's start.
    if aligned > 0.001 and offset > 0.001:
        out += [f"Reading the canonical text from the page cache into a block 16 bytes past a page boundary takes "
                f"{_time(offset)}, into a page-aligned one {_time(aligned)} ({_ratio(offset / aligned)}).", ""]
    if memory:
        out += memory_table(memory)
        out += ["", f"Peak RSS as GNU time reports it (ru_maxrss); a child started the same way running `true` "
                    f"peaks at {run['true_peak_kb']:.0f} KB.", ""]
    out += [f"- {note}" for note in notes]
    return "\n".join(out).rstrip("\n") + "\n"
