#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Instruction counts of the device path cases from a devicepath_counts run
under callgrind: instructions per node for every case, and the ratios
ours / libefivar (simulator pool and plain pool) per kind and whole path.

    callgrind_table.py LOG DUMP... [--csv OUT]

LOG is devicepath_counts' standard output (case sizes), DUMP the callgrind
output files (one per case)."""
import os
import re
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from callgrind_dump import read_dump  # noqa: E402


def main(argv):
    csv_out = None
    if "--csv" in argv:
        i = argv.index("--csv")
        csv_out = argv[i + 1]
        argv = argv[:i] + argv[i + 2:]
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    sizes = {}
    for line in open(argv[0]):
        m = re.match(r"(\S+) items=(\d+) paths=(\d+) runs=(\d+)", line)
        if m:
            sizes[m.group(1)] = (int(m.group(2)), int(m.group(3)), int(m.group(4)))
    per_node = {}
    per_path = {}
    for path in argv[1:]:
        name, total = read_dump(path)
        if name in sizes and total is not None:
            items, paths, runs = sizes[name]
            per_node[name] = total / (items * runs)
            per_path[name] = total / (paths * runs)

    def ratio(a, b):
        return a / b if a and b else None

    def fmt(x, width=8, digits=3):
        return f"{x:{width}.{digits}f}" if x is not None else f"{'-':>{width}}"

    print("== whole paths, instructions per path")
    print(f"{'set':28} {'ours':>10} {'plain':>10} {'libefivar':>10} {'ratio':>8} {'r.plain':>8}")
    for d in ("render", "parse"):
        for s in ("boot", "mixed", "boot-common"):
            p = f"{d}/path/{s}/"
            o = per_path.get(p + "ours")
            if o is None:
                continue
            pl = per_path.get(p + "ours-plain")
            e = per_path.get(p + "libefivar")
            print(f"{d + ' ' + s:28} {o:10.0f} {fmt(pl, 10, 0)} {fmt(e, 10, 0)} "
                  f"{fmt(ratio(o, e))} {fmt(ratio(pl, e))}")

    print("\n== render per kind, instructions per node")
    print(f"{'kind':24} {'ours':>8} {'plain':>8} {'libefivar':>9} {'ratio':>8} {'r.plain':>8}")
    over = over_plain = compared = 0
    for name in sizes:
        m = re.match(r"render/kind/(.+)/ours$", name)
        if not m or name not in per_node:
            continue
        p = f"render/kind/{m.group(1)}/"
        o, pl, e = per_node[name], per_node.get(p + "ours-plain"), per_node.get(p + "libefivar")
        r, rp = ratio(o, e), ratio(pl, e)
        if r is not None:
            compared += 1
            over += r > 0.5
            over_plain += rp is not None and rp > 0.5
        print(f"{m.group(1):24} {o:8.0f} {fmt(pl, 8, 0)} {fmt(e, 9, 0)} {fmt(r)} {fmt(rp)}"
              + ("  over goal" if r is not None and r > 0.5 else ""))
    print(f"kinds compared: {compared}; over 0.5: {over} (plain pool: {over_plain})")

    parse = {}
    for name in sizes:
        m = re.match(r"parse/keyword/(.+)/ours$", name)
        if m and name in per_node:
            parse[m.group(1)] = per_node[name]
    if parse:
        med = statistics.median(parse.values())
        print(f"\n== parse per keyword, instructions per node (median {med:.0f})")
        for k, v in parse.items():
            print(f"{k:24} {v:8.0f} {v / med:6.2f}x" + ("  over goal" if v > 3 * med else ""))
        worst = max(parse, key=parse.get)
        print(f"slowest: {worst} {parse[worst] / med:.2f}x median")

    if csv_out:
        with open(csv_out, "w") as f:
            f.write("name,instructions_per_node,instructions_per_path\n")
            for name in sizes:
                if name in per_node:
                    f.write(f"{name},{per_node[name]:.1f},{per_path[name]:.1f}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
