# SPDX-License-Identifier: MIT
"""Steps at the U-Boot shell shared by the firmware cases: the disk image,
loading files, building variables in memory, reading variables back, booting
an application, and the record of checks each case prints."""

import os
import re
import subprocess

from FirmwareTargets import find_tool

# A 64-bit status as the test applications print it.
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


def load_file(session, path, address, device="virtio 0"):
    """Loads the disk's copy of PATH (same base name) to ADDRESS from DEVICE
    (interface, device and partition as `load` takes them); ${filesize} then
    holds its size."""
    name = os.path.basename(path)
    output = run_ok(session, "load %s 0x%x %s" % (device, address, name))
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


def boot_application(session, path, address):
    """Loads and starts the application PATH; returns (output, exit status)."""
    load_file(session, path, address)
    return session.run("bootefi 0x%x:${filesize}" % address)


def field(pattern, output, what):
    found = re.search(pattern, output)
    if not found:
        raise CaseFailure("no %s line in:\n%s" % (what, output))
    return found.groups()
