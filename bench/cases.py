"""The rows of the benchmark's table: adding a row is adding one line to CASES.

command: what is timed, in shell words. Its first word is one of the built
  programs (build/bench/bin) or C loops (build/bench/baseline); a row whose
  program is not built is left out with a note.
input:   the script it reads ("canonical", "messy" or "repeater", see
  script_inputs.py), on standard input, or as a file argument where the command
  says {input}; None for a generator.
c_loop:  the plain fscanf/printf program (bench/baseline) it is measured
  against, on the same input.
mawk:    the mawk program a user would write for the same work, or None. Like
  ours, it is timed only once its output has compared equal, byte for byte,
  with the C loop's.
same_output: ours writes what the C loop writes, so its output is checked
  with cmp. A program that only reads a script sets False and is measured
  against the C loop of `pullback 0`, which reads it all and writes it back.
rate_on: whether MB/s and entries/s count the input or the output; the copy
  of the row moves those same bytes.
sinks:   where standard output goes: "pipe" (read by `dd bs=1M`) or "file"
  (a regular file, truncated by the shell before each run).

{copies}, {orbit_len} and {drift_len} are the sizes of the run (smaller with
--quick).
"""

from dataclasses import dataclass


@dataclass(frozen=True)
class Case:
    command: str
    input: str | None
    c_loop: str
    mawk: str | None = None
    same_output: bool = True
    rate_on: str = "input"
    sinks: tuple = ("pipe", "file")


CASES = [
    Case("pullback 1000", "canonical", "pullback_baseline 1000", mawk="$2>7999{$2-=1000}1"),
    Case("pullback 1000", "messy", "pullback_baseline 1000"),
    Case("kindsieve", "canonical", "kindsieve_baseline", mawk="$2<14300||$1<=9"),
    Case("kindsieve", "messy", "kindsieve_baseline"),
    # The programs that read a script and write little or nothing go right
    # after `pullback 0` on the same input.
    Case("pullback 0", "canonical", "pullback_baseline 0"),
    Case("pullback 0", "messy", "pullback_baseline 0"),
    Case("cuestats {input}", "canonical", "pullback_baseline 0", same_output=False),
    Case("cuestats {input}", "messy", "pullback_baseline 0", same_output=False),
    Case("cuecheck {input}", "canonical", "pullback_baseline 0", same_output=False),
    Case("cuecheck {input}", "messy", "pullback_baseline 0", same_output=False),
    Case("cueplot {input}", "canonical", "pullback_baseline 0", same_output=False, sinks=("file",)),
    Case("cueplot {input}", "messy", "pullback_baseline 0", same_output=False, sinks=("file",)),
    Case("reprise 0 {copies}", "repeater", "reprise_baseline 0 {copies}", rate_on="output"),
    Case("orbitgen 0 1 0 {orbit_len}", None, "orbitgen_baseline 0 1 0 {orbit_len}", rate_on="output"),
    Case("driftgen 1 0 0 {drift_len} 0.3 0.3", None, "driftgen_baseline 1 0 0 {drift_len} 0.3 0.3",
         rate_on="output"),
]

# Peak memory, for ours alone: "constant" programs are run on a small and a
# large amount of text (in or out) and should peak the same; "per entry" is
# reprise, which holds the whole script, run on a short and a long one.
MEMORY = [
    ("pullback 1000", "constant"),
    ("kindsieve", "constant"),
    ("reprise 0 1", "per entry"),
    ("orbitgen 0 1 0 {len}", "constant"),
    ("driftgen 1 0 0 {len} 0.3 0.3", "constant"),
]
