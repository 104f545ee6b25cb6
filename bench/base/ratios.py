#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints ours/theirs time ratios from a base_bench JSON report.

    base_bench --benchmark_enable_random_interleaving=true \
        --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
        --benchmark_out=base.json --benchmark_out_format=json
    python3 ratios.py base.json

Medians are used when the run has repetitions; rows keep the registration order. A ratio below 1 means our
routine was faster.
"""
import json
import sys

PAIRS = [
    ("BM_CopyBytes", "BM_memcpy"),
    ("BM_ZeroBytes", "BM_memset"),
    ("DecimalOurs", "DecimalStrtoull"),
    ("HexOurs", "HexStrtoull"),
    ("Ipv4Ours", "Ipv4InetPton"),
    ("Ipv6Ours", "Ipv6InetPton"),
    ("GuidOurs", "GuidUuidParse"),
]


def main(path):
    with open(path) as f:
        report = json.load(f)
    times = {}
    # Registration order, also after a randomly interleaved run.
    report["benchmarks"].sort(key=lambda b: (b.get("family_index", 0),
                                             b.get("per_family_instance_index", 0)))
    for b in report["benchmarks"]:
        if b.get("aggregate_name") not in (None, "median"):
            continue
        times[b.get("run_name", b["name"])] = b["cpu_time"]
    for ours, theirs in PAIRS:
        for name in [n for n in times if n.startswith(ours + "/")]:
            other = theirs + name[len(ours):]
            if other in times:
                print(f"{name:26s} ours {times[name]:11.2f} ns  theirs {times[other]:11.2f} ns"
                      f"  ratio {times[name] / times[other]:.2f}")


if __name__ == "__main__":
    main(sys.argv[1])
