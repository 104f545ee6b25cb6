# SPDX-License-Identifier: MIT
"""Boot entries that `devpath make-load-option` writes, started (or refused)
by U-Boot's boot manager, in the path inventory's boot.

Once the disk run has printed the application's own loaded-image path:
- Boot0001 is made from that path's text;
- Boot0002 from its short form, the HD node and \\EFI\\NSG\\<image> only
  (a copy of the application lies there, SHORT_FORM_DIRECTORY);
- Boot0003 on are Boot0001's path cut in each way of MALFORMED.
Each entry has optional data of its own (--optional-data-text), so the
LoadOptions the application prints tell which entry started it. Each run of
RUNS sets BootOrder and calls `bootefi bootmgr`; the console must show
U-Boot's refusal of every malformed entry in the order, "Booting: " and the
description of the entry that starts, and that entry's inventory run: its
LoadOptions are the entry's optional data, its loaded-image paths those
U-Boot made of the entry (Entry.loaded), and BootCurrent is its number.
What `devpath load-option` makes of each malformed entry read back from
U-Boot's variable file is the README's table MALFORMED_HEADING.
"""

import json
import os
import struct
from dataclasses import dataclass, replace
from typing import Optional

from InventoryRecords import Options, PathRecord, read_run
from PathDifferences import README, TableError, read_table, split_top
from PathsBoot import set_variable_bytes
from ShellSteps import CaseFailure, stored_value

EFI_GLOBAL_VARIABLE = "8be4df61-93ca-11d2-aa0d-00e098032b8c"
LOAD_OPTION_ACTIVE = 0x1
SHORT_FORM_DIRECTORY = "EFI/NSG"
REFUSED = "Invalid load option for Boot%04X"

# Ways to make Boot0001's path malformed: the name (a row of README.md's
# table MALFORMED_HEADING, which says what U-Boot and `devpath load-option`
# make of the entry), and cut(path) giving the path list's bytes and the
# FilePathListLength written.
MALFORMED = (
    ("end node cut off", lambda p: (p[:-4], len(p) - 4)),
    ("FilePathListLength 2 short of the end node's end", lambda p: (p, len(p) - 2)),
    ("first node's Length 2", lambda p: (p[:2] + b"\x02\x00" + p[4:], len(p))),
    ("file node's Length 2 over its bytes", lambda p: (p[:-6] + p[-4:], len(p) - 2)),
    ("end node's Length 6, past the list", lambda p: (p[:-2] + b"\x06\x00", len(p))),
    ("FilePathListLength past the option's end", lambda p: (p, len(p) + 200)),
    ("FilePathListLength 0", lambda p: (p, 0)),
    ("an end-of-instance node last", lambda p: (p[:-4] + b"\x7f\x01\x04\x00", len(p))),
)
MALFORMED_HEADING = "## Malformed boot entries"


@dataclass(frozen=True)
class MalformedAnswer:
    """A row of the README's table: the exit status of `devpath
    load-option`, and what it says: a phrase of its message (exit 1) or its
    "Device path:" line, {path} standing for Boot0001's path text (None: no
    such line). U-Boot refuses every cut (a cut it started would need a run
    of its own), so its column must say so."""
    status: int
    says: Optional[str]


def expected_malformed(path=README):
    """{cut name: MalformedAnswer} from the README's table (Cut | U-Boot |
    devpath load-option | Says | Reason), one row for each cut of MALFORMED."""
    answers = {}
    for name, uboot, status, says, _ in read_table(MALFORMED_HEADING, 5, path):
        if uboot != "refused" or status not in ("exit 0", "exit 1") or (status, says) == (
                "exit 1", "-"):
            raise TableError("%s: row %r: U-Boot must be refused, devpath exit 0 or exit 1 "
                             "with a phrase of its message" % (path, name))
        answers[name] = MalformedAnswer(int(status[-1]), None if says == "-" else says)
    cuts = [name for name, _ in MALFORMED]
    if sorted(answers) != sorted(cuts):
        raise TableError("%s: the rows under %r are %s, the cuts %s" %
                         (path, MALFORMED_HEADING, sorted(answers), sorted(cuts)))
    return answers


FULL, SHORT = 1, 2
FIRST_MALFORMED = 3
MALFORMED_NUMBERS = tuple(range(FIRST_MALFORMED, FIRST_MALFORMED + len(MALFORMED)))
# What each run shows: BootOrder, and the entry that must start.
RUNS = (
    ("the entry devpath wrote", (FULL,), FULL),
    ("the short-form entry", (SHORT,), SHORT),
    ("malformed entries refused, then the next", MALFORMED_NUMBERS + (FULL,), FULL),
)


def ucs2(text):
    """TEXT in UTF-16LE with its NUL, as descriptions and --optional-data-text are written."""
    return (text + "\0").encode("utf-16-le")


@dataclass(frozen=True)
class Entry:
    number: int
    description: str
    optional_text: str
    data: bytes  # the load option
    path_text: str = ""  # the text given to make-load-option ("" for a cut one)
    path_hex: str = ""  # its bytes, upper case
    # Loaded-image paths the application must print when U-Boot starts it
    # (origin: hex); none for a malformed entry.
    loaded: tuple = ()
    # A malformed entry's cut and what is made of it: (name, MalformedAnswer).
    malformed: Optional[tuple] = None

    @property
    def variable(self):
        return "Boot%04X" % self.number

    @property
    def optional_data(self):
        return ucs2(self.optional_text)


def load_option(path, description, optional, path_length=None):
    """EFI_LOAD_OPTION bytes built here, apart from devpath: Attributes,
    FilePathListLength (the path's length unless PATH_LENGTH), Description
    (UTF-16, NUL-terminated), FilePathList, OptionalData."""
    return (struct.pack("<IH", LOAD_OPTION_ACTIVE, len(path) if path_length is None else
                        path_length) + ucs2(description) + path + optional)


def short_form_target(image):
    """The copy of IMAGE on the system partition that Boot0002 names."""
    return (image, SHORT_FORM_DIRECTORY + "/" + os.path.basename(image))


def _from_text(devpath, text):
    status, hex_text, error = devpath(["from-text"], stdin=text)
    if status != 0:
        raise CaseFailure("devpath from-text %r: %s" % (text, error.strip()))
    return hex_text.upper()


def _made(check, devpath, number, description, path_text, optional_text):
    status, hex_text, error = devpath(["make-load-option", "--description", description,
                                       "--path", path_text, "--optional-data-text",
                                       optional_text])
    if status != 0:
        raise CaseFailure("devpath make-load-option for Boot%04X: %s" % (number, error.strip()))
    data = bytes.fromhex(hex_text)
    path_hex = _from_text(devpath, path_text)
    check.equal("Boot%04X from devpath make-load-option is the EFI_LOAD_OPTION built apart" %
                number, data.hex().upper(),
                load_option(bytes.fromhex(path_hex), description,
                            ucs2(optional_text)).hex().upper())
    return data, path_hex


def make_entries(check, devpath, loaded, image):
    """The entries, from LOADED (the disk run's loaded-image PathRecord) and
    the application's file IMAGE: {number: Entry}."""
    name = os.path.basename(image)
    full_text = loaded.ours_plain.text
    nodes = split_top(full_text, "/")
    hd = [node for node in nodes if node.startswith("HD(")]
    if len(hd) != 1 or nodes[-1] != name:
        raise CaseFailure("loaded-image path %r is not .../HD(...)/%s" % (full_text, name))
    copy = "\\" + short_form_target(image)[1].replace("/", "\\")
    short_text = hd[0] + "/" + copy
    # U-Boot finds the partition of the short form and starts the image with
    # DeviceHandle's path and the file's name, but its loaded image device
    # path is the entry's path as written.
    short_full_hex = _from_text(devpath, "/".join(nodes[:-1]) + "/" + copy)
    entries = {}
    for number, path_text, loaded_of in ((FULL, full_text, lambda own: (own, own)),
                                         (SHORT, short_text, lambda own: (short_full_hex, own))):
        description = "PathInventory Boot%04X" % number
        optional_text = "entry %04X" % number
        data, path_hex = _made(check, devpath, number, description, path_text, optional_text)
        joined, device_path = loaded_of(path_hex)
        entries[number] = Entry(number, description, optional_text, data, path_text, path_hex,
                                (("loaded-image", joined), ("loaded-image-device-path",
                                                            device_path)))
    path = bytes.fromhex(entries[FULL].path_hex)
    answers = expected_malformed()
    for number, (what, cut) in zip(MALFORMED_NUMBERS, MALFORMED):
        description = "PathInventory Boot%04X" % number
        optional_text = "entry %04X %s" % (number, what)
        cut_path, path_length = cut(path)
        data = load_option(cut_path, description, ucs2(optional_text), path_length)
        answer = answers[what]
        if answer.says is not None and answer.status == 0:
            answer = replace(answer, says=answer.says.format(path=full_text))
        entries[number] = Entry(number, description, optional_text, data,
                                malformed=(what, answer))
    return entries


def run_boot_manager(check, boot, entries):
    """Sets the entries, then each run of RUNS; returns the inventory
    records the started entries printed (firmware-made paths, to be checked
    like the others) and the last BootOrder."""
    session, at = boot.session, boot.target.parameters_at
    for entry in entries.values():
        set_variable_bytes(session, EFI_GLOBAL_VARIABLE, entry.variable, at, entry.data, True)
    records, order = [], b""
    for what, numbers, started in RUNS:
        order = b"".join(struct.pack("<H", number) for number in numbers)
        set_variable_bytes(session, EFI_GLOBAL_VARIABLE, "BootOrder", at, order, True)
        output, status = boot.boot_manager()
        check.equal("%s: bootefi bootmgr" % what, status, 0)
        lines = [line.rstrip("\r") for line in output.split("\n")]
        refused = [n for n in numbers if (REFUSED % n) in lines]
        check.equal("%s: entries U-Boot refused" % what, refused,
                    [n for n in numbers if entries[n].malformed],
                    show=lambda seen: " ".join("Boot%04X" % n for n in seen) or "none")
        entry = entries[started]
        check.equal("%s: U-Boot boots %s" % (what, entry.variable),
                    "Booting: " + entry.description in lines, True)
        run = read_run(output)
        records += run
        options = [r.data for r in run if isinstance(r, Options)]
        check.equal("%s: LoadOptions are %s's optional data" % (what, entry.variable), options,
                    [entry.optional_data], show=lambda seen: " ".join(o.hex() for o in seen))
        printed = dict((r.origin, r.hex) for r in run if isinstance(r, PathRecord))
        for origin, path_hex in entry.loaded:
            check.equal("%s: %s" % (what, origin), printed.get(origin), path_hex,
                        show=lambda h: "absent" if h is None else h)
        check.equal("%s: BootCurrent" % what,
                    stored_value(session, EFI_GLOBAL_VARIABLE, "BootCurrent"),
                    struct.pack("<H", started), show=lambda v: "absent" if v is None else v.hex())
    return records, order


def check_decoded(check, devpath, entry, option_file):
    """`devpath load-option` of ENTRY as read back from U-Boot's variable file."""
    if entry.malformed:
        what, answer = entry.malformed
        status, text, error = devpath(["load-option", option_file])
        check.equal("%s (%s): devpath load-option exit status" % (entry.variable, what),
                    status, answer.status)
        if answer.status != 0:
            check.equal("%s: devpath load-option's message" % entry.variable,
                        answer.says in error, True, show=lambda ok: error.strip())
        else:
            lines = [line[len("Device path:"):].strip() for line in text.split("\n")
                     if line.startswith("Device path:")]
            check.equal("%s: devpath load-option's path line" % entry.variable, lines,
                        [answer.says] if answer.says else [])
        return
    status, text, error = devpath(["load-option", "--json", option_file])
    check.equal("devpath load-option %s" % entry.variable, status, 0,
                show=lambda s: "exit %d %s" % (s, error.strip()))
    if status != 0:
        return
    decoded = json.loads(text)
    check.equal("%s description" % entry.variable, decoded["description"], entry.description)
    check.equal("%s path text" % entry.variable, decoded["device_path"], entry.path_text)
    check.equal("%s path bytes" % entry.variable, decoded["device_path_hex"].upper(),
                entry.path_hex)
    check.equal("%s optional data" % entry.variable, decoded.get("optional_data_text"),
                entry.optional_text)
