#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Instruction counts of the device path cases from a devicepath_counts run
under callgrind: instructions per node for every case, and the ratios
ours / libefivar (simulator pool and plain pool) per kind and whole path,
and the device path goals in instructions, each "met" or "NOT MET" (the
same goals devicepath_bench prints in time).

    callgrind_table.py LOG DUMP... [--csv OUT]

LOG is devicepath_counts' standard output (case sizes), DUMP the callgrind
output files (one per case)."""
import os
import re
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from callgrind_dump import read_dump  # noqa: E402


# The goals, as devicepath_bench states them for the timed figures: ours on
# malloc against libefivar one call plus an owned copy.
RENDER_GOAL = 0.25
KIND_GOAL = 0.6
PARSE_OVER_RENDER_GOAL = 1.0
KEYWORD_GOAL = 2.0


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
    same_text = {}
    for line in open(argv[0]):
        m = re.match(r"(\S+) items=(\d+) paths=(\d+) runs=(\d+)(?: same_text=(\d))?", line)
        if m:
            sizes[m.group(1)] = (int(m.group(2)), int(m.group(3)), int(m.group(4)))
            same_text[m.group(1)] = m.group(5) != "0"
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

    goals = []

    def goal(text, value, limit):
        verdict = "not run" if value is None else "met" if value <= limit else "NOT MET"
        goals.append(f"goal (instructions): {text} <= {limit:.2f}: {fmt(value, 0)}, {verdict}")

    print("== whole paths, instructions per path")
    print(f"{'set':28} {'ours':>10} {'plain':>10} {'libefivar':>10} {'ratio':>8} {'r.plain':>8}")
    for d in ("render", "parse"):
        for s in ("boot", "mixed", "boot-common", "corpus-common"):
            p = f"{d}/path/{s}/"
            o = per_path.get(p + "ours")
            if o is None:
                continue
            pl = per_path.get(p + "ours-plain")
            e = per_path.get(p + "libefivar")
            print(f"{d + ' ' + s:28} {o:10.0f} {fmt(pl, 10, 0)} {fmt(e, 10, 0)} "
                  f"{fmt(ratio(o, e))} {fmt(ratio(pl, e))}")

    for s in ("boot-common", "corpus-common"):
        goal(f"render {s}, plain / libefivar one call + owned copy", ratio(
            per_path.get(f"render/path/{s}/ours-plain"), per_path.get(f"render/path/{s}/libefivar")),
            RENDER_GOAL)
    goal("parse / render of the boot paths, plain", ratio(
        per_path.get("parse/path/boot/ours-plain"), per_path.get("render/path/boot/ours-plain")),
        PARSE_OVER_RENDER_GOAL)

    print("\n== render per kind, instructions per node")
    print(f"{'kind':24} {'ours':>8} {'plain':>8} {'libefivar':>9} {'ratio':>8} {'r.plain':>8}")
    over = over_plain = compared = 0
    same_worst = None
    same_count = same_over = 0
    for name in sizes:
        m = re.match(r"render/kind/(.+)/ours$", name)
        if not m or name not in per_node:
            continue
        p = f"render/kind/{m.group(1)}/"
        o, pl, e = per_node[name], per_node.get(p + "ours-plain"), per_node.get(p + "libefivar")
        r, rp = ratio(o, e), ratio(pl, e)
        same = same_text.get(p + "libefivar", False)
        if r is not None:
            compared += 1
            over += r > KIND_GOAL
            over_plain += rp is not None and rp > KIND_GOAL
            if same and rp is not None:
                same_count += 1
                same_over += rp > KIND_GOAL
                same_worst = rp if same_worst is None else max(same_worst, rp)
        print(f"{m.group(1):24} {o:8.0f} {fmt(pl, 8, 0)} {fmt(e, 9, 0)} {fmt(r)} {fmt(rp)}"
              + ("" if r is None or same else "  differs")
              + ("  over goal" if rp is not None and rp > KIND_GOAL else ""))
    print(f"kinds compared: {compared}; over {KIND_GOAL}: {over} (plain pool: {over_plain});"
          f" same text: {same_count}, over {KIND_GOAL} on the plain pool: {same_over}")
    goal(f"worst of the {same_count} kinds printing the same text, plain / libefivar",
         same_worst, KIND_GOAL)

    parse = {}
    for name in sizes:
        m = re.match(r"parse/keyword/(.+)/ours$", name)
        if m and name in per_node:
            parse[m.group(1)] = per_node[name]
    if parse:
        med = statistics.median(parse.values())
        print(f"\n== parse per keyword, instructions per node (median {med:.0f})")
        for k, v in parse.items():
            print(f"{k:24} {v:8.0f} {v / med:6.2f}x"
                  + ("  over goal" if v > KEYWORD_GOAL * med else ""))
        worst = max(parse, key=parse.get)
        print(f"slowest: {worst} {parse[worst] / med:.2f}x median")
        goal(f"slowest keyword ({worst}) / median keyword", parse[worst] / med, KEYWORD_GOAL)

    print()
    for line in goals:
        print(line)

    if csv_out:
        with open(csv_out, "w") as f:
            f.write("name,instructions_per_node,instructions_per_path\n")
            for name in sizes:
                if name in per_node:
                    f.write(f"{name},{per_node[name]:.1f},{per_path[name]:.1f}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
