#!/usr/bin/env python3
"""Runs one gate case on the real driver image under U-Boot in QEMU.

The driver file is loaded into memory with U-Boot's `load`; its address and
size go to the launcher through the volatile variable "GateLauncherImage"
(two little-endian UINT64 written with mw.q). The case's variables are built
in memory with mw.b and set with `setenv -e ... -i ADDR:SIZE`. The launcher
prints the exact statuses of LoadImage and StartImage; the probe prints what
the handle database holds of the marker protocol and what "SecureBoot" reads.

Every check and the verdict are printed; the serial transcript is kept in the
work directory. Exit status: 0 pass, 1 fail, 77 skipped (QEMU, the ROM or the
disk tools missing; under CI=true that is a failure instead).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

# No __pycache__ in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from GateCases import (CASES, CASES_BY_NAME, EFI_NOT_FOUND, EFI_SUCCESS,  # noqa: E402
                       NETWORK_STACK_GUID, SETUP_GUID)
from UBootConsole import ConsoleError, UBootSession  # noqa: E402

SKIP = 77
LAUNCHER_GUID = "6f1c2a94-58d3-4e07-9b4a-21c73e85d06b"
EFI_GLOBAL_VARIABLE = "8be4df61-93ca-11d2-aa0d-00e098032b8c"

# Low memory that U-Boot's UEFI pool and page allocations (taken from the top
# of RAM) leave alone.
PARAMETERS_AT = 0x1000000
SETUP_AT = 0x1100000
NETWORK_STACK_AT = 0x1200000
SECURE_BOOT_AT = 0x1300000
DRIVER_AT = 0x2000000
APPLICATION_AT = 0x3000000

STATUS = r"(0x[0-9A-F]{16})"


class CaseFailure(Exception):
    pass


class Checker:
    def __init__(self):
        self.failures = 0
        self.checks = 0

    def equal(self, what, seen, expected, show=str):
        self.checks += 1
        if seen == expected:
            print("  ok    %s: %s" % (what, show(seen)))
        else:
            self.failures += 1
            print("  FAIL  %s: expected %s, saw %s" % (what, show(expected), show(seen)))

    def status(self, what, seen, expected):
        self.equal(what, seen, expected, show=lambda value: "0x%016X" % value)


def find_tool(name):
    return shutil.which(name) or shutil.which(name, path="/usr/sbin:/sbin")


def missing_prerequisites(args):
    missing = []
    if not find_tool(args.qemu):
        missing.append("%s not found (apt package qemu-system-x86)" % args.qemu)
    if not os.path.isfile(args.rom):
        missing.append("%s not found (apt package u-boot-qemu)" % args.rom)
    if not find_tool("mkfs.vfat"):
        missing.append("mkfs.vfat not found (apt package dosfstools)")
    if not find_tool("mcopy"):
        missing.append("mcopy not found (apt package mtools)")
    return missing


def make_disk(work, files):
    disk = os.path.join(work, "disk.img")
    if os.path.exists(disk):
        os.remove(disk)
    subprocess.run([find_tool("mkfs.vfat"), "-C", disk, "8192"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([find_tool("mcopy"), "-i", disk] + files + ["::/"], check=True)
    return disk


def run_ok(session, command):
    output, status = session.run(command)
    if status != 0:
        raise CaseFailure("`%s` failed with %d:\n%s" % (command, status, output))
    return output


def load_file(session, path, address):
    name = os.path.basename(path)
    output = run_ok(session, "load virtio 0 0x%x %s" % (address, name))
    read = re.search(r"(\d+) bytes read", output)
    if not read or int(read.group(1)) != os.path.getsize(path):
        raise CaseFailure("load of %s read %s bytes, file has %d" %
                          (name, read.group(1) if read else "no", os.path.getsize(path)))


def fill_memory(session, address, variable):
    commands = ["mw.b 0x%x 0x%x 0x%x" % (address, variable.fill, variable.size)]
    commands += ["mw.b 0x%x 0x%x" % (address + offset, value) for offset, value in variable.at]
    run_ok(session, "; ".join(commands))


def stored_value(session, guid, name):
    """The bytes of a variable as the firmware holds them; None when absent."""
    output, status = session.run("printenv -e -guid %s %s" % (guid, name))
    size = re.search(r"DataSize = 0x([0-9a-f]+)", output)
    if status != 0 or not size:
        return None
    dumped = bytearray()
    for row in re.finditer(r"^\s*([0-9a-f]{8}): ((?:[0-9a-f]{2} )+)", output, re.MULTILINE):
        if int(row.group(1), 16) != len(dumped):
            raise CaseFailure("unexpected dump of %s:\n%s" % (name, output))
        dumped += bytes.fromhex(row.group(2))
    if len(dumped) != int(size.group(1), 16):
        raise CaseFailure("dump of %s has %d of %s bytes" % (name, len(dumped), size.group(1)))
    return bytes(dumped)


def describe(value):
    if value is None:
        return "absent"
    counts = {}
    for byte in value:
        counts[byte] = counts.get(byte, 0) + 1
    background = max(counts, key=counts.get)
    others = ", ".join("[0x%X]=0x%02X" % (offset, byte) for offset, byte in enumerate(value)
                       if byte != background)
    return "%d bytes of 0x%02X%s" % (len(value), background, ", " + others if others else "")


def set_variable(session, check, guid, name, address, variable):
    expected = None
    if variable is not None:
        fill_memory(session, address, variable)
        run_ok(session, "setenv -e -guid %s -bs -rt -i 0x%x:0x%x %s" %
               (guid, address, variable.size, name))
        expected = bytearray([variable.fill] * variable.size)
        for offset, value in variable.at:
            expected[offset] = value
        expected = bytes(expected)
    check.equal('"%s" as stored' % name, stored_value(session, guid, name), expected,
                show=describe)


def boot_application(session, path):
    load_file(session, path, APPLICATION_AT)
    return run_ok(session, "bootefi 0x%x:${filesize}" % APPLICATION_AT)


def field(pattern, output, what):
    found = re.search(pattern, output)
    if not found:
        raise CaseFailure("no %s line in:\n%s" % (what, output))
    return found.groups()


def probe(session, check, args, handles, when):
    output = boot_application(session, args.probe)
    status, interface = field(r"GateProbe: LocateProtocol %s interface %s" % (STATUS, STATUS),
                              output, "LocateProtocol")
    check.status("LocateProtocol %s" % when, int(status, 16),
                EFI_SUCCESS if handles else EFI_NOT_FOUND)
    check.equal("marker interface %s" % when, int(interface, 16), 0)
    status, count = field(r"GateProbe: LocateHandleBuffer %s handles (\d+)" % STATUS,
                          output, "LocateHandleBuffer")
    check.status("LocateHandleBuffer %s" % when, int(status, 16),
                EFI_SUCCESS if handles else EFI_NOT_FOUND)
    check.equal("handles with the marker %s" % when, int(count), handles)
    status, size, value = field(r"GateProbe: SecureBoot %s size (\d+) value (0x[0-9A-F]{2})"
                                % STATUS, output, "SecureBoot")
    check.equal('"SecureBoot" read %s: status, size, byte' % when,
                (int(status, 16), int(size), value), (EFI_SUCCESS, 1, "0x00"))


def start_driver(session, check, args, case, start):
    output = boot_application(session, args.launcher)
    address, size = field(r"GateLauncher: image at %s size (\d+)" % STATUS, output, "image")
    check.equal("driver buffer the launcher reads: address, size",
                "0x%X, %d" % (int(address, 16), int(size)),
                "0x%X, %d" % (DRIVER_AT, os.path.getsize(args.driver)))
    (status,) = field(r"GateLauncher: LoadImage %s" % STATUS, output, "LoadImage")
    check.status("LoadImage of the driver", int(status, 16), EFI_SUCCESS)
    (status,) = field(r"GateLauncher: StartImage %s" % STATUS, output, "StartImage")
    check.status("driver status, start %d" % start, int(status, 16), case.status)


def try_secure_boot_on(session, check):
    session.run("mw.b 0x%x 1 1" % SECURE_BOOT_AT)
    output, status = session.run("setenv -e -guid %s -bs -rt -i 0x%x:1 SecureBoot" %
                                 (EFI_GLOBAL_VARIABLE, SECURE_BOOT_AT))
    check.equal('shell refuses to set "SecureBoot" to 01: exit status, "read only"',
                (status, "read only" in output), (1, True))


def run_case(case, args, session, check):
    session.stop_autoboot()
    run_ok(session, "virtio scan")
    load_file(session, args.driver, DRIVER_AT)
    run_ok(session, "mw.q 0x%x 0x%x; mw.q 0x%x ${filesize}" %
           (PARAMETERS_AT, DRIVER_AT, PARAMETERS_AT + 8))
    run_ok(session, "setenv -e -guid %s -bs -rt -i 0x%x:0x10 GateLauncherImage" %
           (LAUNCHER_GUID, PARAMETERS_AT))
    if case.try_secure_boot_on:
        try_secure_boot_on(session, check)
    set_variable(session, check, SETUP_GUID, "Setup", SETUP_AT, case.setup)
    set_variable(session, check, NETWORK_STACK_GUID, "NetworkStackVar", NETWORK_STACK_AT,
                 case.network_stack)
    probe(session, check, args, 0, "before the driver")
    for start in range(1, case.starts + 1):
        start_driver(session, check, args, case, start)
        probe(session, check, args, start if case.installs else 0, "after start %d" % start)
    session.reset()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", action="store_true", help="print the case names")
    parser.add_argument("--case")
    parser.add_argument("--driver")
    parser.add_argument("--launcher")
    parser.add_argument("--probe")
    parser.add_argument("--work", help="directory for the disk image and transcript")
    parser.add_argument("--qemu", default=os.environ.get("NSG_QEMU", "qemu-system-x86_64"),
                        help="QEMU for x86-64 (default: $NSG_QEMU or qemu-system-x86_64)")
    parser.add_argument("--rom", default=os.environ.get(
        "NSG_UBOOT_ROM", "/usr/lib/u-boot/qemu-x86_64/u-boot.rom"),
        help="U-Boot ROM (default: $NSG_UBOOT_ROM or the u-boot-qemu package's)")
    parser.add_argument("--timeout", type=float, default=40.0, help="seconds for the case")
    args = parser.parse_args()

    if args.list:
        print(";".join(case.name for case in CASES))
        return 0
    case = CASES_BY_NAME.get(args.case)
    if case is None or not (args.driver and args.launcher and args.probe and args.work):
        parser.error("--case NAME, --driver, --launcher, --probe and --work are required")

    missing = missing_prerequisites(args)
    if missing:
        if os.environ.get("CI") == "true":
            print("FAIL: firmware tests must run in CI: " + "; ".join(missing))
            return 1
        print("SKIPPED: " + "; ".join(missing))
        return SKIP
    for image in (args.driver, args.launcher, args.probe):
        if not os.path.isfile(image):
            print("FAIL: image %s not built" % image)
            return 1

    os.makedirs(args.work, exist_ok=True)
    disk = make_disk(args.work, [args.driver, args.launcher, args.probe])
    transcript_path = os.path.join(args.work, "transcript.log")
    check = Checker()
    began = time.monotonic()
    print("case %s (Secure Boot off: U-Boot's \"SecureBoot\" is a read-only 00)" % case.name)
    session = UBootSession(find_tool(args.qemu), args.rom, disk, began + args.timeout)
    error = None
    try:
        run_case(case, args, session, check)
    except (CaseFailure, ConsoleError) as failure:
        error = str(failure)
    finally:
        session.close()
        with open(transcript_path, "w") as transcript:
            transcript.write(session.transcript)
    elapsed = time.monotonic() - began
    passed = error is None and check.failures == 0 and check.checks > 0
    if error:
        print("  FAIL  %s" % error)
    if not passed:
        print("--- end of the serial transcript (all of it in %s) ---" % transcript_path)
        print(session.transcript[-6000:])
    print("VERDICT %s: %s (%d checks, %d failed, %.1f s)" %
          (case.name, "PASS" if passed else "FAIL", check.checks, check.failures, elapsed))
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
