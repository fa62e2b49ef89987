#!/usr/bin/env python3
"""Times the suite's programs against the plain C loops of bench/baseline, the
mawk one-liners a user would write and a page-aligned copy of the same bytes,
all in one session, after checking with cmp that each writes the C loop's
bytes; then measures peak memory. Writes results.md (the README's table) and
results.json into the build directory. bench/run builds and calls this.
"""

import argparse
import datetime
import json
import math
import os
import platform
import shlex
import shutil
import statistics
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

from cases import CASES, MEMORY
from peak_memory import peak_kb, repeated
from results_table import grouped, markdown, megabytes
from script_inputs import canonical_text, messy_text, repeater_text, write_once
from timing import timed_rounds

FULL = dict(entries=1_000_000, copies=1000, orbit_len=300_000, drift_len=1_000_000, rounds=5,
            memory_small=4_000_000, memory_large=1_024_000_000, memory_script_copies=1000)
QUICK = dict(entries=20_000, copies=20, orbit_len=6_000, drift_len=20_000, rounds=1,
             memory_small=4_000_000, memory_large=16_000_000, memory_script_copies=20)
# A pipe's reader with a page-aligned buffer (GNU dd aligns its block to a page).
PIPE_READER = "dd of=/dev/null bs=1M status=none"
INPUT_NAMES = dict(canonical="canonical text", messy="messy text")


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build-dir", default="build/bench", help="the bench build (default: build/bench)")
    p.add_argument("--quick", action="store_true", help="small inputs and one round, to check the harness itself")
    p.add_argument("--rounds", type=int, help="interleaved rounds of timing (default 5, quick 1)")
    p.add_argument("--no-memory", action="store_true", help="skip the peak memory runs")
    p.add_argument("--label", default="", help="a name for the run, e.g. the commit")
    return p.parse_args()


def first_line(argv):
    done = subprocess.run(argv, capture_output=True, text=True)
    return (done.stdout or done.stderr).split("\n")[0].strip()


def describe_machine(build):
    cpu = "unknown CPU"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    uname = platform.uname()
    return dict(cpu=cpu, cpus=len(os.sched_getaffinity(0)), kernel=f"{uname.system} {uname.release} {uname.machine}",
                libc=os.confstr("CS_GNU_LIBC_VERSION"), cxx=build["cxx"], cc=build["cc"],
                build=build["flags"], mawk=first_line(["mawk", "-Wversion"]), hyperfine=first_line(["hyperfine", "--version"]))


class Bench:
    def __init__(self, args):
        self.sizes = dict(QUICK if args.quick else FULL)
        if args.rounds:
            self.sizes["rounds"] = args.rounds
        with open(os.path.join(args.build_dir, "bench-build.json")) as f:
            self.build = json.load(f)
        self.work = os.path.join(args.build_dir, "work")
        os.makedirs(self.work, exist_ok=True)
        self.notes = []
        self.out_files = {}  # the file each command timed into a file writes
        self.references = {}  # the C loops' outputs: path -> (bytes, lines)
        self.failed = False

    def program(self, command):
        """The command with its first word made a path, or None where that program is not built."""
        name, *rest = command.split(None, 1)
        for directory in (self.build["bin_dir"], self.build["baseline_dir"]):
            path = os.path.join(directory, name)
            if os.access(path, os.X_OK):
                return " ".join([shlex.quote(path)] + rest)
        return None

    def inputs(self):
        n = self.sizes["entries"]
        path = lambda name: os.path.join(self.work, name)
        print("inputs (written once, kept in build/bench/work)...", flush=True)
        self.input_paths = dict(
            canonical=write_once(path(f"canonical-{n}.txt"), lambda: canonical_text(n)),
            messy=write_once(path(f"messy-{n}.txt"), lambda: messy_text(n)),
            repeater=write_once(path("repeater-1000.txt"), lambda: repeater_text(1000)))
        self.input_entries = dict(canonical=n, messy=n, repeater=1000)

    def reads(self, command, source):
        """The shell command with its input: a file argument for {input}, else standard input."""
        if source is None:
            return command
        path = shlex.quote(self.input_paths[source])
        return command.replace("{input}", path) if "{input}" in command else f"{command} < {path}"

    def output_matches(self, command, reference):
        """Runs the command once with its stdout into cmp; the message of what went wrong, or None."""
        shell = subprocess.Popen(["sh", "-c", command], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        compare = subprocess.run(["cmp", "-", reference], stdin=shell.stdout, capture_output=True, text=True)
        shell.stdout.close()
        error = shell.stderr.read().decode(errors="replace").strip()
        shell.wait()
        # cmp stops at the first difference, and the writer then dies of SIGPIPE.
        if compare.returncode != 0:
            return compare.stdout.strip() or compare.stderr.strip()
        return f"exits {shell.returncode}: {error}" if shell.returncode != 0 else None

    def reference(self, c_loop, source):
        """The C loop's output, written once per run; its path, bytes and lines."""
        words = shlex.split(c_loop)
        key = "_".join([os.path.basename(words[0])] + words[1:] + [source or "no-input"])
        path = os.path.join(self.work, key + ".ref")
        if path not in self.references:
            with open(path, "wb") as out:
                subprocess.run(["sh", "-c", self.reads(c_loop, source)], stdout=out, check=True)
            with open(path, "rb") as f:
                lines = sum(block.count(b"\n") for block in iter(lambda: f.read(1 << 20), b""))
            self.references[path] = (os.path.getsize(path), lines)
        return (path,) + self.references[path]

    def rows(self):
        """Resolves and checks every case; the contestants to time and the rows they make."""
        commands, rows = {}, []
        copy = shlex.quote(self.build["copy"])
        for case in CASES:
            # The sizes go in now, the input's path when it is known.
            command, c_loop = (text.format(input="{input}", **self.sizes) for text in (case.command, case.c_loop))
            title = command.replace("{input}", "FILE")
            ours, loop = self.program(command), self.program(c_loop)
            if ours is None or loop is None:
                note = f"`{title}`: not measured, as {shlex.split(case.command)[0]} is not built"
                if note not in self.notes:
                    self.notes.append(note)
                continue
            loop_of = shlex.split(c_loop)[0].removesuffix("_baseline")
            if loop_of != shlex.split(command)[0]:
                note = f"`{title}` is measured against the C loop of `{c_loop.replace('_baseline', '', 1)}`"
                if note not in self.notes:
                    self.notes.append(note)
            ref, ref_bytes, ref_lines = self.reference(loop, case.input)
            contestants = dict(ours=self.reads(ours, case.input), c_loop=self.reads(loop, case.input))
            if case.mawk:
                contestants["mawk"] = self.reads("mawk " + shlex.quote(case.mawk), case.input)
            if case.rate_on == "input":
                moved, entries = self.input_paths[case.input], self.input_entries[case.input]
                size = os.path.getsize(moved)
                described = f"{INPUT_NAMES.get(case.input, case.input)}, {grouped(entries)} entries ({megabytes(size)})"
            else:
                moved, size, entries = ref, ref_bytes, ref_lines
                before = f"{self.input_entries[case.input]}-entry script, " if case.input else "no input, "
                described = f"{before}{grouped(entries)} entries out ({megabytes(size)})"
            contestants["copy"] = f"{copy} < {shlex.quote(moved)}"
            if case.rate_on == "output":
                # A program that only writes can beat the copy, which reads as well.
                contestants["write"] = f"{copy} --write-only {size}"

            checks = dict(copy=moved)
            if case.same_output:
                checks.update(ours=ref, mawk=ref)
            for name, shell in list(contestants.items()):
                if name not in checks:
                    continue
                wrong = self.output_matches(shell, checks[name])
                if wrong and name == "ours":
                    print(f"`{title}` on {case.input}: ours does not write the C loop's bytes: {wrong}")
                    self.notes.append(f"`{title}`, {described}: not timed, as its output differs from the C loop's")
                    self.failed = True
                    break
                if wrong:
                    self.notes.append(f"`{title}`, {described}: {name} not timed, its output differs: {wrong}")
                    del contestants[name]
            else:
                for sink in case.sinks:
                    row = dict(title=title, input=described, sink=sink, bytes=size, entries=entries, names={},
                               ref=ref if case.same_output else None)
                    for name, shell in contestants.items():
                        # A command that two rows share is timed once.
                        key = f"{name}: {shell} [{sink}]"
                        if key in commands:
                            pass
                        elif sink == "pipe":
                            commands[key] = f"{shell} | {PIPE_READER}"
                        else:
                            self.out_files[key] = os.path.join(self.work, f"out-{len(commands)}.txt")
                            commands[key] = f"{shell} > {shlex.quote(self.out_files[key])}"
                        row["names"][name] = key
                    rows.append(row)
        return commands, rows

    def memory(self):
        """Peaks of ours: constant programs at a small and a large size, reprise by the entry."""
        small = write_once(os.path.join(self.work, f"memory-{self.sizes['memory_small']}.txt"),
                           lambda: canonical_text(min_bytes=self.sizes["memory_small"]))
        small_bytes, small_entries = os.path.getsize(small), sum(1 for _ in open(small))
        copies = math.ceil(self.sizes["memory_large"] / small_bytes)
        script, script_copies = self.input_paths["repeater"], self.sizes["memory_script_copies"]
        sink = "wc -c > /dev/null"
        results = []
        for template, kind in MEMORY:
            name = shlex.split(template)[0]
            if self.program(name) is None:
                continue
            print(f"  {template}", flush=True)
            if name == "reprise":
                command = self.program(template)
                runs = [("1,000 entries", 1000, f"cat {shlex.quote(script)}"),
                        (f"{grouped(1000 * script_copies)} entries", 1000 * script_copies,
                         repeated(script, script_copies))]
                sizes = [dict(what=what, entries=n, peak_kb=peak_kb(command, feed, sink, self.work))
                         for what, n, feed in runs]
            elif "{len}" in template:
                # Lengths that write about the small and the large amount, from a short run's bytes per step.
                probe = self.program(template.format(len=10000))
                per_step = int(subprocess.run(["sh", "-c", f"{probe} | wc -c"], capture_output=True,
                                              text=True).stdout) / 10000
                sizes = []
                for target in (self.sizes["memory_small"], self.sizes["memory_large"]):
                    command = template.format(len=math.ceil(target / per_step))
                    sizes.append(dict(what=f"`{command}` ({megabytes(target)} out)",
                                      peak_kb=peak_kb(self.program(command), "", sink, self.work)))
            else:
                command = self.program(template)
                sizes = [dict(what=f"{megabytes(small_bytes * n)} in", entries=small_entries * n,
                              peak_kb=peak_kb(command, repeated(small, n), sink, self.work))
                         for n in (1, copies)]
            results.append(dict(program=name if "{len}" in template else template, kind=kind,
                                small=sizes[0], large=sizes[1]))
        return results


def main():
    args = parse_args()
    bench = Bench(args)
    for tool in ("hyperfine", "mawk", "cmp", "dd", "setarch", "/usr/bin/time"):
        if shutil.which(tool) is None:
            sys.exit(f"bench: {tool} is not installed (bench/run installs what is missing)")
    bench.inputs()
    print("checking every contestant's output with cmp...", flush=True)
    commands, rows = bench.rows()

    # The floor's reason: a copy from the page cache into a block 16 bytes past a page.
    canonical = shlex.quote(bench.input_paths["canonical"])
    copy = shlex.quote(bench.build["copy"])
    alignment = {f"copy --offset {n}": f"{copy} --offset {n} < {canonical} > /dev/null"
                 for n in (0, 16)}
    commands.update(alignment)

    print(f"timing {len(commands)} commands in {bench.sizes['rounds']} interleaved rounds...", flush=True)
    times = timed_rounds(commands, bench.sizes["rounds"], bench.work)
    median = {name: statistics.median(t) for name, t in times.items()}
    for row in rows:
        names = row.pop("names")
        for name, key in names.items():
            row[name] = median[key]
        # The file the timed runs of ours last wrote must still be the C loop's.
        out, ref = bench.out_files.get(names["ours"]), row.pop("ref")
        if out and ref and subprocess.run(["cmp", "-s", out, ref]).returncode != 0:
            bench.notes.append(f"`{row['title']}`, {row['input']}: a timed run into a file wrote other bytes")
            bench.failed = True
    for out in bench.out_files.values():
        os.remove(out)

    memory = []
    true_peak = None
    if not args.no_memory:
        print("peak memory...", flush=True)
        true_peak = peak_kb("true", "", "", bench.work)
        try:
            memory = bench.memory()
        except RuntimeError as failure:
            bench.notes.append(f"peak memory not measured: {failure}")
            bench.failed = True

    run = dict(quick=args.quick, rounds=bench.sizes["rounds"], label=args.label or "-",
               machine=describe_machine(bench.build), true_peak_kb=true_peak,
               timestamp=datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"))
    aligned = (median["copy --offset 0"], median["copy --offset 16"])
    text = markdown(run, rows, aligned, memory, bench.notes)
    with open(os.path.join(args.build_dir, "results.md"), "w") as f:
        f.write(text)
    with open(os.path.join(args.build_dir, "results.json"), "w") as f:
        json.dump(dict(run=run, rows=rows, memory=memory, notes=bench.notes, commands=commands, times=times), f,
                  indent=1)
    print("\n" + text)
    print(f"written: {args.build_dir}/results.md, results.json")
    return 1 if bench.failed else 0


if __name__ == "__main__":
    sys.exit(main())
