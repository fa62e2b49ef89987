"""Times shell commands with hyperfine, in interleaved rounds.

hyperfine runs all the runs of one command before it starts the next, so on a
shared machine whose speed drifts over the minutes of a benchmark, two
commands may be timed under different loads. Each round here is one hyperfine
invocation with one run of every command, a different command leading each
round; the figures are the medians over the rounds (bench/README.md shows what
this changes).
"""

import json
import os
import subprocess
import sys


def timed_rounds(commands, rounds, work_dir):
    """commands: {name: shell command}. Returns {name: [seconds, ...]}."""
    names = list(commands)
    times = {name: [] for name in names}
    export = os.path.join(work_dir, "hyperfine.json")
    for r in range(rounds):
        lead = r % len(names)
        order = names[lead:] + names[:lead]
        argv = ["hyperfine", "--style", "none", "--runs", "1", "--export-json", export]
        for name in order:
            argv += ["--command-name", name, commands[name]]
        print(f"  round {r + 1} of {rounds}: {len(names)} commands", flush=True)
        done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            sys.exit(f"bench: hyperfine failed in round {r + 1}:\n{done.stderr}")
        with open(export) as f:
            for result in json.load(f)["results"]:
                times[result["command"]] += result["times"]
    return times
