#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The count-then-write goal of the format engine: the "wide Pci count+write"
case (a count-only FormatToBuffer, then the write into a buffer of that
size, as a renderer's append makes them) against one swprintf of the same
text, at most GOAL of it, in instructions (callgrind, exact) and in time
(median ns, noisy on a shared machine).

    count_write_goal.py PRINT_JSON COUNTS_LOG DUMP...

PRINT_JSON is print_bench's JSON report, COUNTS_LOG print_counts' standard
output under callgrind and DUMP its callgrind output files."""
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from callgrind_dump import read_dump  # noqa: E402

CASE = "wide Pci count+write"
GOAL = 0.40


def verdict(ratio):
    return "met" if ratio <= GOAL else "NOT MET"


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[0]) as f:
        report = json.load(f)
    times = {}
    for b in report["benchmarks"]:
        if b.get("aggregate_name") not in (None, "median"):
            continue
        times[b.get("run_name", b["name"])] = b["real_time"]
    calls = None
    for line in open(argv[1]):
        m = re.match(r"calls=(\d+)", line)
        if m:
            calls = int(m.group(1))
    counts = {}
    for path in argv[2:]:
        name, total = read_dump(path)
        if name is not None and total is not None:
            counts[name] = total
    engine, libc = CASE + "/engine", CASE + "/libc"
    if not calls or engine not in counts or libc not in counts:
        print(f"count_write_goal.py: no instruction counts of {CASE}", file=sys.stderr)
        return 1
    if engine not in times or libc not in times:
        print(f"count_write_goal.py: no times of {CASE} in {argv[0]}", file=sys.stderr)
        return 1
    e, l = counts[engine] / calls, counts[libc] / calls
    print(f"goal: count-then-write ({CASE}) / swprintf <= {GOAL:.2f}:"
          f" {e / l:.3f} in instructions ({e:.0f} / {l:.0f} a call), {verdict(e / l)};"
          f" {times[engine] / times[libc]:.3f} timed ({times[engine]:.1f} / {times[libc]:.1f} ns),"
          f" {verdict(times[engine] / times[libc])}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
