# SPDX-License-Identifier: MIT
"""The lines PathInventory.efi prints (apps/InventoryLines.h), read back.

A run's lines lie between "PathInventory: begin" and "PathInventory: end".
A path line has eight tab-separated fields, an options line two, a note
line three. Text fields
start with "=" (a text) or "!" (why there is none); "^XXXX" stands for one
UTF-16 code unit.
"""

import re
from dataclasses import dataclass
from typing import Optional

BEGIN = "PathInventory: begin"
END = "PathInventory: end"
_ESCAPE = re.compile(r"\^([0-9A-F]{4})")
_CONTROL = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b[78]")


class RecordError(Exception):
    pass


def unescape(field):
    """The text of a field, its escapes turned back into characters."""
    units = bytearray()
    position = 0
    for found in _ESCAPE.finditer(field):
        units += field[position:found.start()].encode("utf-16-le")
        units += int(found.group(1), 16).to_bytes(2, "little")
        position = found.end()
    units += field[position:].encode("utf-16-le")
    return units.decode("utf-16-le", "surrogatepass")


@dataclass(frozen=True)
class TextField:
    text: Optional[str]  # None when there is no text
    why: str = ""  # the reason when there is none

    @staticmethod
    def read(field):
        if field.startswith("="):
            return TextField(unescape(field[1:]))
        if field.startswith("!"):
            return TextField(None, unescape(field[1:]))
        raise RecordError("text field %r starts with neither = nor !" % field)


@dataclass(frozen=True)
class PathRecord:
    origin: str
    hex: str  # upper case, "" for no bytes
    walk: str  # "ok" or our walker's fault and offset
    ours_plain: TextField
    ours_short: TextField
    firmware_plain: TextField
    firmware_short: TextField

    @property
    def well_formed(self):
        return self.walk == "ok"


@dataclass(frozen=True)
class Options:
    data: bytes  # the image's LoadOptions


@dataclass(frozen=True)
class Note:
    origin: str
    text: str


def read_run(console):
    """The records of the first inventory run in CONSOLE (text after a
    bootefi); raises RecordError when the run is not all there."""
    lines = [_CONTROL.sub("", line).rstrip("\r") for line in console.split("\n")]
    try:
        first = lines.index(BEGIN)
        last = lines.index(END, first)
    except ValueError:
        raise RecordError("no complete inventory run (%r ... %r) in the console output" %
                          (BEGIN, END)) from None
    records = []
    for line in lines[first + 1:last]:
        fields = line.split("\t")
        if fields[0] == "path" and len(fields) == 8:
            records.append(PathRecord(unescape(fields[1]), "" if fields[2] == "-" else fields[2],
                                      fields[3], *(TextField.read(f) for f in fields[4:])))
        elif fields[0] == "options" and len(fields) == 2:
            records.append(Options(b"" if fields[1] == "-" else bytes.fromhex(fields[1])))
        elif fields[0] == "note" and len(fields) == 3:
            records.append(Note(unescape(fields[1]), unescape(fields[2])))
        else:
            raise RecordError("unexpected inventory line %r" % line)
    return records
