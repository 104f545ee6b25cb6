#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Instructions per call of the format cases from a print_counts run under
callgrind, and the ratios engine / C library and engine / {fmt}.

    counts_table.py LOG DUMP...

LOG is print_counts' standard output (the number of calls), DUMP the
callgrind output files (one per case and side)."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from callgrind_dump import read_dump  # noqa: E402

LIBC_GOAL = 0.40
FMT_GOAL = 1.0


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    calls = None
    for line in open(argv[0]):
        m = re.match(r"calls=(\d+)", line)
        if m:
            calls = int(m.group(1))
    if not calls:
        print("counts_table.py: no call count in " + argv[0], file=sys.stderr)
        return 1
    per_call = {}
    order = []
    for path in argv[1:]:
        name, total = read_dump(path)
        if name is None or total is None or "/" not in name:
            continue
        case, side = name.rsplit("/", 1)
        if case not in per_call:
            per_call[case] = {}
        per_call[case][side] = total / calls
        order.append((path, case))
    # Dumps are numbered in the order they were made: the table order.
    def dump_number(item):
        m = re.search(r"\.(\d+)$", item[0])
        return int(m.group(1)) if m else 0
    cases = []
    for _, case in sorted(order, key=dump_number):
        if case not in cases:
            cases.append(case)
    print(f"{'case':22} {'engine':>8} {'libc':>8} {'ratio':>7} {'goal':>5}"
          f" {'fmt':>8} {'ratio':>7} {'goal':>5}   (instructions per call)")
    for case in cases:
        sides = per_call[case]
        if "engine" not in sides or "libc" not in sides:
            continue
        e = sides["engine"]
        r = e / sides["libc"]
        line = (f"{case:22} {e:8.0f} {sides['libc']:8.0f} {r:7.3f}"
                f" {'met' if r <= LIBC_GOAL else 'OVER':>5}")
        if "fmt" in sides:
            f = e / sides["fmt"]
            line += f" {sides['fmt']:8.0f} {f:7.3f} {'met' if f <= FMT_GOAL else 'OVER':>5}"
        else:
            line += f" {'-':>8} {'-':>7} {'-':>5}"
        print(line)
    print(f"goals: engine / C library <= {LIBC_GOAL:.2f}, engine / {{fmt}} <= {FMT_GOAL:.2f}"
          " on every case")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
