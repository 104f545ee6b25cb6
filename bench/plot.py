#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Per-kind render time and per-keyword parse time of the device path
benchmark, ours against libefivar, as one PNG.

    devicepath_bench --nsg_csv=devicepath.csv ...
    plot.py devicepath.csv devicepath-per-kind.png

Left: nanoseconds per node for every rendered kind, ours on malloc (the
allocator libefivar's run uses), ours on the firmware simulator's pool, and
libefivar where it renders the kind. Right: nanoseconds per node for every
parser keyword (libefivar parses no text), with the median keyword and three
times the median marked. Needs matplotlib (Debian: python3-matplotlib)."""
import csv
import statistics
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def read(path):
    """{(direction, scope, set): {impl: ns per node}} in file order."""
    cases = {}
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            parts = row["name"].split("/")
            if len(parts) != 4:
                continue
            direction, scope, name, impl = parts
            per_node = float(row["ns_per_run"]) / max(int(row["items"]), 1)
            cases.setdefault((direction, scope, name), {})[impl] = per_node
    return cases


def bars(ax, labels, series, title, xlabel, log=False):
    """Horizontal bars, one group per label, first label at the top."""
    n = len(series)
    height = 0.84 / n
    for i, (legend, values, color) in enumerate(series):
        ys = [k + (i - (n - 1) / 2) * height for k in range(len(labels))]
        xs = [v if v is not None else 0 for v in values]
        ax.barh(ys, xs, height=height, label=legend, color=color)
    if log:
        ax.set_xscale("log")
        low = min(v for _, values, _ in series for v in values if v)
        ax.set_xlim(left=low / 1.5)
        ticks = [t for t in (20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000)
                 if low / 1.5 <= t <= 1.2 * max(v for _, values, _ in series for v in values if v)]
        ax.set_xticks(ticks)
        ax.set_xticklabels([str(t) for t in ticks])
        ax.minorticks_off()
    ax.set_yticks(range(len(labels)))
    ax.set_yticklabels(labels, fontsize=8)
    ax.set_ylim(len(labels) - 0.5, -0.5)
    ax.set_xlabel(xlabel)
    ax.set_title(title, fontsize=11)
    ax.grid(axis="x", which="both", linestyle=":", linewidth=0.6)
    ax.set_axisbelow(True)


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    cases = read(argv[0])
    kinds = [(n, v) for (d, s, n), v in cases.items() if d == "render" and s == "kind"]
    keywords = [(n, v) for (d, s, n), v in cases.items() if d == "parse" and s == "keyword"]
    if not kinds or not keywords:
        print("no per-kind or per-keyword cases in " + argv[0], file=sys.stderr)
        return 1

    rows = max(len(kinds), len(keywords))
    fig, (left, right) = plt.subplots(1, 2, figsize=(15, 0.2 * rows + 2.2))

    compared = [v for _, v in kinds if "libefivar" in v]
    over = sum(1 for v in compared if v["ours-plain"] / v["libefivar"] > 0.5)
    bars(left, [n for n, _ in kinds],
         [("ours (malloc)", [v.get("ours-plain") for _, v in kinds], "#1f77b4"),
          ("ours (simulator pool)", [v.get("ours") for _, v in kinds], "#9ecae1"),
          ("libefivar", [v.get("libefivar") for _, v in kinds], "#d62728")],
         f"Render, binary node to text ({len(compared)} kinds with a libefivar peer, "
         f"{over} above half its time)", "ns per node (log scale)", log=True)
    left.legend(loc="lower right", fontsize=8)

    times = [v.get("ours-plain") for _, v in keywords]
    median = statistics.median(v["ours"] for _, v in keywords)
    bars(right, [n for n, _ in keywords],
         [("ours (malloc)", times, "#1f77b4"),
          ("ours (simulator pool)", [v.get("ours") for _, v in keywords], "#9ecae1")],
         "Parse, node text to binary (no libefivar peer)", "ns per node")
    right.axvline(median, color="black", linewidth=1,
                  label=f"median keyword, simulator pool ({median:.0f} ns)")
    right.axvline(3 * median, color="black", linewidth=1, linestyle="--",
                  label="3 x median (goal: no keyword beyond)")
    right.legend(loc="lower right", fontsize=8)

    fig.tight_layout()
    fig.savefig(argv[1], dpi=110)
    print("wrote " + argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
