# SPDX-License-Identifier: MIT
"""Reading one callgrind output file of a benchmark's CALLGRIND_DUMP_STATS_AT
dumps: the dump's name and its instruction total."""

TRIGGER = "desc: Trigger: Client Request: "


def read_dump(path):
    """(name, total instructions) of the dump at path; either is None when
    the file does not hold it."""
    name = total = None
    for line in open(path, errors="replace"):
        if line.startswith(TRIGGER):
            name = line[len(TRIGGER):].strip()
        elif line.startswith("summary:") or line.startswith("totals:"):
            total = int(line.split()[1])
            break
    return name, total
