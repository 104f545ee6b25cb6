#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The 1,000-node goal from devicepath_scaling_bench runs: parse / render of
the 1,000-node Pci path (median real times of ParsePciPath/1000 and
RenderPciPath/1000), one line per run, "met" or "NOT MET".

    scaling_goal.py LABEL=JSON...

Each JSON is a --benchmark_out of devicepath_scaling_bench with
--benchmark_filter='PciPath/1000$' and aggregates; LABEL names how its
pool was driven."""
import json
import sys

GOAL = 1.0
NODES = 1000


def median(results, name):
    for b in results["benchmarks"]:
        if b.get("run_name") == name and b.get("aggregate_name") == "median":
            return b["real_time"]
    for b in results["benchmarks"]:
        if b.get("name") == name:
            return b["real_time"]
    return None


def main(argv):
    if not argv:
        print(__doc__, file=sys.stderr)
        return 2
    for arg in argv:
        label, _, path = arg.partition("=")
        with open(path) as f:
            results = json.load(f)
        parse = median(results, f"ParsePciPath/{NODES}")
        render = median(results, f"RenderPciPath/{NODES}")
        if parse is None or render is None:
            print(f"goal: parse / render, {NODES}-node path, {label} <= {GOAL:.2f}: not run")
            continue
        ratio = parse / render
        verdict = "met" if ratio <= GOAL else "NOT MET"
        print(f"goal: parse / render, {NODES}-node path, {label} <= {GOAL:.2f}: "
              f"{parse:.1f} / {render:.1f} us = {ratio:.3f}, {verdict}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
