#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs PathInventory.efi under U-Boot and holds our libraries against the
firmware's own device paths and texts.

One boot (PathsBoot.py: a GPT disk with an EFI system partition, an MBR
disk, a network card) starts the inventory twice, from memory and from the
disk, so that its loaded image has a MemoryMapped path once and a disk path
once. On the host, for every distinct path the application printed:
- `devpath to-text` of its bytes gives the texts the application printed
  (the EFI-target build and the host build agree on firmware-made paths);
- `devpath from-text` of our plain text gives the bytes back, and that text
  holds no parameter characters a lenient reading may drop;
- U-Boot's plain text reads back to the same bytes with our parser;
- every difference between our texts and U-Boot's is one the table in
  README.md lists (PathDifferences.py), and every difference listed for this
  architecture is seen.
In the same boot, boot entries made by `devpath make-load-option` from the
application's own path (its full path, its short form, and malformed cuts of
it) are started through U-Boot's boot manager (BootManagerCases.py), and a
marker variable is set non-volatile, a volatile one beside it; after the
reset the harness reads U-Boot's ubootefi.var from the system partition
(UBootVariableFile.py), checks that it holds exactly the non-volatile ones,
and decodes every Boot#### in it with `devpath load-option`.

Exit status: 0 pass, 1 fail, 77 skipped (as RunFirmwareCase.py).
"""

import argparse
import functools
import os
import re
import subprocess
import sys
import time
import uuid
from dataclasses import replace

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from BootManagerCases import (EFI_GLOBAL_VARIABLE, check_decoded, make_entries,  # noqa: E402
                              run_boot_manager, short_form_target)
from FirmwareTargets import TARGETS, missing_prerequisites, refuse_missing  # noqa: E402
from InventoryRecords import Note, Options, PathRecord, RecordError, read_run  # noqa: E402
from PathDifferences import (Difference, differences, expected_differences,  # noqa: E402
                             TableError, expected_round_trip_exceptions, kind_of,
                             split_top,
                             unusual_characters)  # noqa: E402
from PathsBoot import PathsBoot, set_variable_bytes  # noqa: E402
from ShellSteps import CaseFailure, Checker, run_ok, stored_value  # noqa: E402
from UBootConsole import ConsoleError  # noqa: E402
from UBootVariableFile import StoredVariable, VariableFileError, read_variables  # noqa: E402

MARKER_GUID = "4e534731-5641-5200-8000-000000000001"
NV_BS_RT = 0x7
BOOTARGS = "inventory run 2"
# Written into ubootefi.var before the boot.
SEED = StoredVariable("InventorySeed", uuid.UUID(MARKER_GUID), NV_BS_RT, 0,
                      bytes(range(0xF0, 0xF0 - 19, -1)))


def devpath(tool, args, stdin=None):
    done = subprocess.run([tool] + args, input=stdin, capture_output=True, text=True)
    return done.returncode, done.stdout.rstrip("\n"), done.stderr


def distinct_paths(records):
    seen = {}
    for record in records:
        if isinstance(record, PathRecord):
            seen.setdefault(record.hex, []).append(record)
    return seen


def node_hexes(path_hex):
    """The nodes of a path, end nodes left out, each in upper-case hex."""
    path, offset, nodes = bytes.fromhex(path_hex), 0, []
    while offset + 4 <= len(path):
        kind, length = path[offset:offset + 2], int.from_bytes(path[offset + 2:offset + 4], "little")
        if kind == b"\x7f\xff" or length < 4:
            break
        if kind != b"\x7f\x01":
            nodes.append(path[offset:offset + length].hex().upper())
        offset += length
    return nodes


def check_path(check, tool, record, seen_differences, round_trips):
    """The host checks of one path; its differences from U-Boot's text go to
    SEEN_DIFFERENCES, nodes of ours that do not parse back to ROUND_TRIPS."""
    where = "%s (%s)" % (record.origin, record.hex[:24] + ("..." if len(record.hex) > 24 else ""))
    if not record.well_formed:
        status, _, error = devpath(tool, ["to-text", record.hex])
        fault = record.walk.rsplit(" at ", 1)[0]
        check.equal("%s: host walker reports the app's fault" % where,
                    fault in error, True, show=lambda ok: record.walk if ok else error.strip())
        # A malformed firmware path is a finding the README must list.
        for flags in ("plain", "short"):
            seen_differences.setdefault((flags, Difference("(path)", "malformed", record.walk)),
                                        where)
        return
    for flags, field in ((["to-text"], record.ours_plain),
                         (["to-text", "--display-only", "--shortcuts"], record.ours_short)):
        status, text, error = devpath(tool, flags + [record.hex])
        check.equal("%s: host %s" % (where, " ".join(flags)), text if status == 0 else error,
                    field.text)
    status, hex_back, error = devpath(tool, ["from-text"], stdin=record.ours_plain.text)
    if status != 0 or hex_back.upper() != record.hex:
        # Which nodes do not come back: each must be a listed exception; a
        # path whose nodes all come back alone is one as a whole.
        path_back = hex_back.upper() if status == 0 else "error: " + error.strip()
        node_at_fault = False
        for node, node_text in zip(node_hexes(record.hex), split_top(record.ours_plain.text, "/,")):
            status, back, error = devpath(tool, ["node-from-text"], stdin=node_text)
            back = back.upper() if status == 0 else "error: " + error.strip()
            if back != node:
                node_at_fault = True
                round_trips.setdefault((kind_of(node_text), node_text, back), where)
        if not node_at_fault:
            round_trips.setdefault(("(path)", record.ours_plain.text, path_back), where)
    check.equal("%s: parameters free of characters a lenient reading may drop" % where,
                unusual_characters(record.ours_plain.text), [])
    if record.firmware_plain.text is None:
        check.equal("%s: U-Boot's text" % where, record.firmware_plain.why, "a text")
        return
    status, hex_back, error = devpath(tool, ["from-text"], stdin=record.firmware_plain.text)
    check.equal("%s: U-Boot's text parses to the same bytes" % where,
                hex_back.upper() if status == 0 else error.strip(), record.hex)
    for flags, ours, theirs in (("plain", record.ours_plain, record.firmware_plain),
                                ("short", record.ours_short, record.firmware_short)):
        if theirs.text is None:
            seen_differences.setdefault((flags, Difference("(path)", "no text", "", theirs.why)),
                                        where)
            continue
        for difference in differences(ours.text, theirs.text):
            seen_differences.setdefault((flags, difference), where)


def check_listed(check, what, seen, expected, optional=lambda key: False):
    """SEEN ({key: where first seen}) must be EXPECTED (a set of keys), but
    for the keys OPTIONAL allows to be absent."""
    for key in sorted(set(seen) - expected):
        check.equal("%s not in README.md: %r (first at %s)" % (what, key, seen[key]), "new",
                    "listed")
    for key in sorted(expected - set(seen)):
        if not optional(key):
            check.equal("%s README.md lists: %r" % (what, key), "not seen", "seen")
    for key in sorted(set(seen) & expected):
        print("  info  %s, listed in README.md: %r" % (what, key))


def set_stored_variables(boot, entries, order):
    """Sets the marker variables; returns the variables the file must then
    hold: {(name, guid): (attributes, data)}, the boot entries and the last
    BootOrder among them."""
    session, at = boot.session, boot.target.parameters_at
    marker = bytes(range(0x20, 0x20 + 37))
    set_variable_bytes(session, MARKER_GUID, "InventoryMarker", at, marker, True)
    set_variable_bytes(session, MARKER_GUID, "InventoryVolatile", at, b"\x01", False)
    wanted = {(SEED.name, str(SEED.guid)): (SEED.attributes, SEED.data),
              ("BootOrder", EFI_GLOBAL_VARIABLE): (NV_BS_RT, order),
              ("InventoryMarker", MARKER_GUID): (NV_BS_RT, marker)}
    for entry in entries.values():
        wanted[(entry.variable, EFI_GLOBAL_VARIABLE)] = (NV_BS_RT, entry.data)
    return wanted


def check_variable_file(check, devpath_tool, boot, wanted, entries):
    content = boot.esp_file("ubootefi.var")
    check.equal("ubootefi.var written to the system partition", content is not None, True)
    if content is None:
        return
    try:
        stored = read_variables(content)
    except VariableFileError as error:
        check.equal("ubootefi.var read", str(error), "readable")
        return
    names = ", ".join(v.name for v in stored)
    print("  info  ubootefi.var: %d bytes, %d variables: %s" % (len(content), len(stored), names))
    found = {(v.name, str(v.guid)): (v.attributes, v.data) for v in stored}
    for key, value in sorted(wanted.items()):
        check.equal("ubootefi.var holds %s as set" % key[0], found.get(key), value,
                    show=lambda v: "absent" if v is None else "attributes 0x%x, %d bytes" %
                    (v[0], len(v[1])))
    check.equal("ubootefi.var leaves out the volatile variable",
                ("InventoryVolatile", MARKER_GUID) in found, False)
    by_name = {entry.variable: entry for entry in entries.values()}
    for variable in stored:
        if str(variable.guid) != EFI_GLOBAL_VARIABLE or not re.match(r"^Boot[0-9A-F]{4}$",
                                                                     variable.name):
            continue
        option_file = os.path.join(boot.work, variable.name + ".bin")
        with open(option_file, "wb") as out:
            out.write(variable.data)
        if variable.name in by_name:
            check_decoded(check, devpath_tool, by_name[variable.name], option_file)
            continue
        status, text, error = devpath_tool(["load-option", option_file])
        check.equal("devpath load-option %s (an entry the harness did not set)" % variable.name,
                    status, 0, show=lambda s: "exit %d %s" % (s, error.strip()))


def run(args, target, check):
    boot = PathsBoot(target, args.qemu or target.default_qemu(), args.rom or target.default_rom(),
                     args.work, [args.image, short_form_target(args.image)], args.timeout,
                     seed=[SEED])
    devpath_tool = functools.partial(devpath, args.devpath)
    records = []
    entries = {}
    wanted = {}
    try:
        boot.start()
        # U-Boot loads the file the harness wrote when its UEFI starts.
        check.equal("variable seeded in ubootefi.var, as U-Boot reads it",
                    stored_value(boot.session, str(SEED.guid), SEED.name), SEED.data,
                    show=lambda value: "absent" if value is None else value.hex())
        records += read_run(boot.boot_from_memory(args.image))
        run_ok(boot.session, "setenv bootargs %s" % BOOTARGS)
        output, status = boot.boot_from_disk(args.image)
        print("  info  bootefi from the disk returned %d" % status)
        disk_run = read_run(output)
        records += disk_run
        # bootefi hands the image "bootargs" as its LoadOptions.
        options = [r.data for r in disk_run if isinstance(r, Options)]
        check.equal("LoadOptions of the disk run", options,
                    [(BOOTARGS + "\0").encode("utf-16-le")],
                    show=lambda seen: " ".join(o.hex() for o in seen))
        loaded = next((r for r in disk_run if isinstance(r, PathRecord) and
                       r.origin == "loaded-image" and r.well_formed), None)
        if loaded is None:
            raise CaseFailure("the disk run printed no well-formed loaded-image path")
        entries = make_entries(check, devpath_tool, loaded, args.image)
        started, order = run_boot_manager(check, boot, entries)
        records += started
        wanted = set_stored_variables(boot, entries, order)
        boot.end()
    finally:
        boot.close()

    paths = distinct_paths(records)
    notes = [r for r in records if isinstance(r, Note)]
    print("  info  %d path lines, %d distinct paths, %d notes" %
          (sum(isinstance(r, PathRecord) for r in records), len(paths), len(notes)))
    for note in notes:
        print("  info  note: %s: %s" % (note.origin, note.text))
    seen, round_trips = {}, {}
    for same in paths.values():
        check_path(check, args.devpath, same[0], seen, round_trips)
        # Lines of one path must agree among themselves, whoever printed them.
        for other in same[1:]:
            check.equal("%s prints what %s prints" % (other.origin, same[0].origin),
                        replace(other, origin=""), replace(same[0], origin=""),
                        show=lambda r: "%s / %s" % (r.firmware_plain, r.ours_plain))
    # Whether a letter case difference shows depends on the values (an image
    # size of 0x9600 has no letter), so those rows may go unseen.
    check_listed(check, "difference from U-Boot's text", seen, expected_differences(args.arch),
                 optional=lambda key: key[1].field == "hex case")
    check_listed(check, "node of ours that does not parse back", round_trips,
                 expected_round_trip_exceptions(args.arch))
    check_variable_file(check, devpath_tool, boot, wanted, entries)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--image", required=True, help="PathInventory.efi")
    parser.add_argument("--devpath", required=True, help="the host devpath tool")
    parser.add_argument("--work", required=True)
    parser.add_argument("--arch", choices=sorted(TARGETS), default="x64")
    parser.add_argument("--qemu", help="default: as RunFirmwareCase.py")
    parser.add_argument("--rom", help="default: as RunFirmwareCase.py")
    parser.add_argument("--timeout", type=float, default=40.0)
    args = parser.parse_args()
    target = TARGETS[args.arch]
    refused = refuse_missing(missing_prerequisites(target, args.qemu or target.default_qemu(),
                                                   args.rom or target.default_rom()))
    if refused is not None:
        return refused

    began = time.monotonic()
    check = Checker()
    error = None
    try:
        run(args, target, check)
    except (CaseFailure, ConsoleError, RecordError, TableError) as failure:
        error = str(failure)
    passed = error is None and check.failures == 0 and check.checks > 0
    if error:
        print("  FAIL  %s" % error)
        print("  (serial transcript in %s)" % os.path.join(args.work, "transcript.log"))
    print("VERDICT %spath_inventory: %s (%d checks, %d failed, %.1f s)" %
          ("" if args.arch == "x64" else args.arch + ".", "PASS" if passed else "FAIL",
           check.checks, check.failures, time.monotonic() - began))
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
