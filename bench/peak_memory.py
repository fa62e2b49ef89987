"""Peak memory of one command, as GNU time reports it (%M: ru_maxrss, KB).

The command runs under `setarch -R`, with a fixed address layout: where the
libraries land decides how many of their pages the kernel maps around each
fault, which otherwise moves a peak by some ten pages from run to run. The
median of a few runs counts.
"""

import os
import shlex
import statistics
import subprocess


def peak_kb(command, feed, sink, work_dir, runs=3):
    """The median peak of `feed | command | sink`, in KB (feed may be empty).
    Raises RuntimeError when the command fails."""
    report = os.path.join(work_dir, "peak.txt")
    timed = f"setarch -R /usr/bin/time -f %M -o {shlex.quote(report)} {command}"
    pipeline = " | ".join(part for part in (feed, timed, sink) if part)
    peaks = []
    for _ in range(runs):
        subprocess.run(["sh", "-c", pipeline])
        with open(report) as f:
            lines = f.read().split()
        # GNU time puts "Command exited with non-zero status N" before the figure.
        if len(lines) != 1 or not lines[0].isdigit():
            raise RuntimeError(f"{command}: {' '.join(lines)}")
        peaks.append(int(lines[0]))
    return statistics.median(peaks)


def repeated(path, times):
    """A feed that writes the file `times` times over."""
    return f"for i in $(seq {times}); do cat {shlex.quote(path)}; done"
