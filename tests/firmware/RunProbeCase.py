#!/usr/bin/env python3
"""Runs DevicePathProbe.efi under U-Boot and compares its lines with the host build's.

The probe parses a built-in list of device path texts and renders every
result back; the host-compiled probe-lines program prints the same list from
the same sources. Any difference means the libraries behave differently as
EFI target code on real firmware.
"""

import argparse
import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from RunFirmwareCase import (APPLICATION_AT, SKIP, CaseFailure, find_tool,  # noqa: E402
                             load_file, make_disk, missing_prerequisites, run_ok)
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
    parser.add_argument("--qemu", default=os.environ.get("NSG_QEMU", "qemu-system-x86_64"))
    parser.add_argument("--rom", default=os.environ.get(
        "NSG_UBOOT_ROM", "/usr/lib/u-boot/qemu-x86_64/u-boot.rom"))
    parser.add_argument("--timeout", type=float, default=40.0)
    args = parser.parse_args()

    missing = missing_prerequisites(args)
    if missing:
        if os.environ.get("CI") == "true":
            print("FAIL: firmware tests must run in CI: " + "; ".join(missing))
            return 1
        print("SKIPPED: " + "; ".join(missing))
        return SKIP

    expected = subprocess.run([args.host_lines], check=True, capture_output=True,
                              text=True).stdout.splitlines()
    os.makedirs(args.work, exist_ok=True)
    disk = make_disk(args.work, [args.image])
    began = time.monotonic()
    session = UBootSession(find_tool(args.qemu), args.rom, disk, began + args.timeout)
    error = None
    seen = []
    try:
        session.stop_autoboot()
        run_ok(session, "virtio scan")
        load_file(session, args.image, APPLICATION_AT)
        output = run_ok(session, "bootefi 0x%x:${filesize}" % APPLICATION_AT)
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
    print("VERDICT device_path_probe: %s (%.1f s)" % ("PASS" if passed else "FAIL",
                                                      time.monotonic() - began))
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
