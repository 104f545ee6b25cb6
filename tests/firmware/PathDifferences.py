# SPDX-License-Identifier: MIT
"""Where our text of a path differs from the firmware's, one key per
difference, and the table in README.md that lists the expected ones.

Both texts are split into node texts at "/" and "," outside parentheses and
compared node by node, each node by keyword and parameter. A difference is
keyed (kind, field, ours, firmware's): kind is our keyword for the node
("FilePath" for a file path node, "(path)" for the path as a whole); field is
"leading /", "node count", "keyword", "parameters" (a different number of
them), "parameter N", "text" (a file path node) or "hex case" (the same
hexadecimal digits in the other letter case, ours and firmware's left empty).
"""

import os
import re
from dataclasses import dataclass

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "README.md")
DIFFERENCES_HEADING = "## Differences between our text and U-Boot's"
ROUND_TRIP_HEADING = "## Our texts of U-Boot's paths that do not parse back"
_HEX_ISH = re.compile(r"^(0x)?[0-9A-Fa-f-]+$")
# Characters a node parameter of ours may hold outside the string fields:
# digits, letters, and the punctuation of GUIDs and addresses. Anything else
# is a character a lenient reading may skip or stop at without saying so.
_PARAMETER = re.compile(r"^[0-9A-Za-z.:_-]*$")


class TableError(Exception):
    """README.md's table is missing or malformed."""


@dataclass(frozen=True, order=True)
class Difference:
    kind: str
    field: str
    ours: str = ""
    firmware: str = ""


def split_top(text, separators):
    """TEXT split at SEPARATORS outside parentheses."""
    parts, depth, start = [], 0, 0
    for index, char in enumerate(text):
        if char == "(":
            depth += 1
        elif char == ")":
            depth -= 1
        elif char in separators and depth == 0:
            parts.append(text[start:index])
            start = index + 1
    parts.append(text[start:])
    return parts


def node_parts(node):
    """(keyword, [parameters]) of a node text; (None, [text]) for a file path."""
    found = re.match(r"^([A-Za-z0-9_-]+)\((.*)\)$", node, re.DOTALL)
    if not found:
        return None, [node]
    return found.group(1), split_top(found.group(2), ",")


def kind_of(node):
    keyword, _ = node_parts(node)
    return "FilePath" if keyword is None else keyword


def differences(ours, firmware):
    """The set of Difference keys between two texts of one path."""
    found = set()
    if firmware.startswith("/") and not ours.startswith("/"):
        found.add(Difference("(path)", "leading /"))
        firmware = firmware[1:]
    our_nodes, their_nodes = split_top(ours, "/,"), split_top(firmware, "/,")
    if len(our_nodes) != len(their_nodes):
        return found | {Difference("(path)", "node count", ours, firmware)}
    for mine, theirs in zip(our_nodes, their_nodes):
        if mine == theirs:
            continue
        kind = kind_of(mine)
        (my_keyword, my_params), (their_keyword, their_params) = node_parts(mine), node_parts(theirs)
        if my_keyword is None or their_keyword is None:
            found.add(Difference(kind, "text", mine, theirs))
        elif my_keyword != their_keyword:
            found.add(Difference(kind, "keyword", my_keyword, their_keyword))
        elif len(my_params) != len(their_params):
            found.add(Difference(kind, "parameters", mine, theirs))
        else:
            for number, (a, b) in enumerate(zip(my_params, their_params), 1):
                if a == b:
                    continue
                if a.lower() == b.lower() and _HEX_ISH.match(a):
                    found.add(Difference(kind, "hex case"))
                else:
                    found.add(Difference(kind, "parameter %d" % number, a, b))
    return found


def unusual_characters(text):
    """Parameters of our text (outside file path nodes) holding characters a
    lenient reading may drop: [(node, parameter)]."""
    flagged = []
    for node in split_top(text, "/,"):
        keyword, params = node_parts(node)
        if keyword is None:
            continue
        flagged += [(node, p) for p in params if not _PARAMETER.match(p)]
    return flagged


def _cell(text):
    text = text.strip()
    return text[1:-1] if len(text) >= 2 and text[0] == "`" and text[-1] == "`" else text


def read_table(heading, columns, path=README):
    """The body rows of the first table under HEADING in PATH, as lists of
    COLUMNS cells (backquotes around a cell dropped)."""
    with open(path, encoding="utf-8") as readme:
        lines = readme.read().splitlines()
    try:
        start = lines.index(heading)
    except ValueError:
        raise TableError("%s has no %r section" % (path, heading)) from None
    rows = []
    for line in lines[start + 1:]:
        if line.startswith("## "):
            break
        if not line.startswith("|") or set(line) <= set("|- "):
            continue
        cells = [_cell(c) for c in line.strip().strip("|").split("|")]
        if len(cells) != columns:
            raise TableError("%s: row %r under %r has %d cells, not %d" %
                             (path, line, heading, len(cells), columns))
        rows.append(cells)
    return rows[1:]  # the first row is the header


def _arches(cell):
    return ("x64", "aa64") if cell == "both" else (cell,)


def expected_differences(arch, path=README):
    """{(flags, Difference)} the README's table of differences (Kind | Field |
    Ours | U-Boot's | Flags | Arch | Reason) expects on ARCH."""
    expected = set()
    for kind, field, ours, theirs, flags, arch_cell, _ in read_table(DIFFERENCES_HEADING, 7, path):
        if field in ("hex case", "leading /"):
            ours = theirs = ""
        if arch in _arches(arch_cell):
            for flag in ("plain", "short") if flags == "both" else (flags,):
                expected.add((flag, Difference(kind, field, ours, theirs)))
    return expected


def expected_round_trip_exceptions(arch, path=README):
    """{(kind, our node text, what it parses to in hex)} the README's table of
    texts that do not parse back (Kind | Ours | Parses back as | Arch |
    Reason) expects on ARCH."""
    return {(kind, ours, back.upper()) for kind, ours, back, arch_cell, _ in
            read_table(ROUND_TRIP_HEADING, 5, path) if arch in _arches(arch_cell)}
