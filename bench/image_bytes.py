#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Bytes of an EFI image by the source file or folder its code and constant
data come from, read from the lld-link map written beside the image.

    image_bytes.py IMAGE.efi OBJECT_DIR [--file DIR]...

OBJECT_DIR is the image's object tree (<target>.objs in the build), which
mirrors the source tree and so tells which folder an object comes from.
Each symbol's bytes run to the next symbol (or its section's end), so
alignment padding counts with the symbol before it. Folders named with
--file are broken down by source file (the probe's own test texts apart
from its driver code, for example). Headers and relocations are the rest
of the file."""
import os
import re
import subprocess
import sys

# llvm-objdump -h: "  0 .text  0000d514 0000000180001000 TEXT"; the map
# numbers the same sections from 1. (The map's own section table lists the
# sections before .rdata is merged into .text.)
SECTION = re.compile(r"^\s*(\d+) (\S+)\s+([0-9a-f]{8}) [0-9a-f]{16}")
SYMBOL = re.compile(r"^\s*([0-9a-f]{4}):([0-9a-f]{8})\s+\S+\s+[0-9a-f]{16}\s+(?:f\s+)?(\S+\.obj)$")


def main(argv):
    per_file = []
    while "--file" in argv:
        i = argv.index("--file")
        per_file.append(argv[i + 1].rstrip("/"))
        argv = argv[:i] + argv[i + 2:]
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    image, objdir = argv
    mapfile = image + ".map"
    if not os.path.exists(mapfile):
        print(f"image_bytes.py: no map {mapfile}", file=sys.stderr)
        return 1
    # Object base name -> source path relative to the tree.
    sources = {}
    for top, _, files in os.walk(objdir):
        for name in files:
            if name.endswith(".obj"):
                rel = os.path.relpath(os.path.join(top, name), objdir)[: -len(".obj")]
                sources.setdefault(name, []).append(rel)
    section_end = {}
    headers = subprocess.run(["llvm-objdump", "-h", image], capture_output=True, text=True,
                             check=True).stdout
    for line in headers.splitlines():
        m = SECTION.match(line)
        if m:
            section_end[f"{int(m.group(1)) + 1:04d}"] = int(m.group(3), 16)
    symbols = []
    for line in open(mapfile, errors="replace"):
        m = SYMBOL.match(line)
        if m:
            symbols.append((m.group(1), int(m.group(2), 16), m.group(3)))
    symbols = sorted(set(symbols))
    groups = {}
    for i, (section, address, obj) in enumerate(symbols):
        following = symbols[i + 1] if i + 1 < len(symbols) else None
        end = following[1] if following and following[0] == section else section_end.get(section, address)
        paths = sources.get(obj, [])
        if len(paths) != 1:
            group = f"{obj} (object {'not found' if not paths else 'name not unique'})"
        else:
            folder = os.path.dirname(paths[0])
            group = paths[0] if folder in per_file else folder + "/"
        groups[group] = groups.get(group, 0) + end - address
    size = os.path.getsize(image)
    total = sum(groups.values())
    print(f"{os.path.basename(image)}: {size} bytes")
    for group in sorted(groups):
        print(f"  {group:40} {groups[group]:7}")
    print(f"  {'headers, relocations, file alignment':40} {size - total:7}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
