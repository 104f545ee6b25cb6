#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs DevicePathProbe.efi under U-Boot and compares its lines with the host build's.

The probe parses a built-in list of device path texts and renders every
result back; the host-compiled probe-lines program prints the same list from
the same sources. Any difference means the libraries behave differently as
EFI target code on real firmware. --arch aa64 runs the AArch64 build on
U-Boot for AArch64.
"""

import argparse
import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from FirmwareTargets import (TARGETS, find_tool, missing_prerequisites,  # noqa: E402
                             refuse_missing)
from ShellSteps import CaseFailure, load_file, make_disk, run_ok  # noqa: E402
from UBootConsole import ConsoleError, UBootSession  # noqa: E402


# Terminal control sequences the firmware console may send around the text.
ESCAPES = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]")


def probe_lines(output):
    """The probe's lines out of the console output of bootefi."""
    lines = [ESCAPES.sub("", line).rstrip("\r") for line in output.split("\n")]
    first = next((i for i, line in enumerate(lines) if line.startswith("text: ")), None)
    return [] if first is None else lines[first:]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--image", required=True, help="DevicePathProbe.efi")
    parser.add_argument("--host-lines", required=True, help="the probe-lines program")
    parser.add_argument("--work", required=True)
    parser.add_argument("--arch", choices=sorted(TARGETS), default="x64")
    parser.add_argument("--qemu", help="default: as RunFirmwareCase.py")
    parser.add_argument("--rom", help="default: as RunFirmwareCase.py")
    parser.add_argument("--timeout", type=float, default=40.0)
    args = parser.parse_args()
    target = TARGETS[args.arch]
    qemu = args.qemu or target.default_qemu()
    rom = args.rom or target.default_rom()

    missing = missing_prerequisites(target, qemu, rom)
    refused = refuse_missing(missing)
    if refused is not None:
        return refused

    expected = subprocess.run([args.host_lines], check=True, capture_output=True,
                              text=True).stdout.splitlines()
    os.makedirs(args.work, exist_ok=True)
    disk = make_disk(args.work, [args.image])
    began = time.monotonic()
    session = UBootSession(find_tool(qemu), rom, disk, began + args.timeout,
                           extra_args=target.machine)
    error = None
    seen = []
    try:
        session.stop_autoboot()
        run_ok(session, "virtio scan")
        load_file(session, args.image, target.application_at)
        output = run_ok(session, "bootefi 0x%x:${filesize}" % target.application_at)
        seen = probe_lines(output)
        session.reset()
    except (CaseFailure, ConsoleError) as failure:
        error = str(failure)
    finally:
        session.close()
        with open(os.path.join(args.work, "transcript.log"), "w") as transcript:
            transcript.write(session.transcript)

    differences = 0
    for number, (want, got) in enumerate(zip(expected, seen), 1):
        if want != got:
            differences += 1
            if differences <= 10:
                print("  FAIL  line %d: host %r, firmware %r" % (number, want, got))
    # The firmware may print its own lines after the probe's.
    if len(seen) < len(expected):
        differences += 1
        print("  FAIL  firmware printed %d probe lines, host %d" % (len(seen), len(expected)))
    if error:
        print("  FAIL  %s" % error)
    passed = error is None and differences == 0 and len(expected) > 0
    print("  %s    %d host lines compared with the firmware's" %
          ("ok" if passed else "FAIL", len(expected)))
    print("VERDICT %sdevice_path_probe: %s (%.1f s)" %
          ("" if args.arch == "x64" else args.arch + ".", "PASS" if passed else "FAIL",
           time.monotonic() - began))
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
