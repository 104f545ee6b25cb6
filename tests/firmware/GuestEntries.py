# SPDX-License-Identifier: MIT
"""Boot variables the guest cases set at the U-Boot prompt, built here apart
from devpath: device paths on the guest disk's EFI system partition, load
options, and the UINT16 variables (BootOrder, BootNext, Timeout)."""

import struct
from dataclasses import dataclass

from BootManagerCases import EFI_GLOBAL_VARIABLE, LOAD_OPTION_ACTIVE, ucs2
from PathsBoot import ESP_GUID, set_variable_bytes

END_OF_PATH = b"\x7f\xff\x04\x00"
# Where make_gpt_disk puts the partition, for a disk of MIB mebibytes.
FIRST_LBA = 2048


def partition_sectors(mib):
    return mib * 2048 - 2 * 2048


def hd_node(mib, first=FIRST_LBA, sectors=None, guid=ESP_GUID):
    """HD() of a GPT partition 1 (signature type GUID): by default the guest
    disk's system partition for a disk of MIB mebibytes."""
    sectors = partition_sectors(mib) if sectors is None else sectors
    body = struct.pack("<IQQ16sBB", 1, first, sectors, guid.bytes_le, 2, 2)
    return struct.pack("<BBH", 4, 1, 4 + len(body)) + body


def hd_text(mib, first=FIRST_LBA, sectors=None, guid=ESP_GUID):
    sectors = partition_sectors(mib) if sectors is None else sectors
    return "HD(1,GPT,%s,0x%X,0x%X)" % (str(guid).upper(), first, sectors)


def file_node(path):
    name = ucs2(path)
    return struct.pack("<BBH", 4, 4, 4 + len(name)) + name


@dataclass(frozen=True)
class BootEntry:
    number: int
    description: str
    file: str  # on the system partition, with backslashes
    optional_text: str
    attributes: int = LOAD_OPTION_ACTIVE

    @property
    def variable(self):
        return "Boot%04X" % self.number

    def path(self, mib):
        return hd_node(mib) + file_node(self.file) + END_OF_PATH

    def path_text(self, mib):
        return hd_text(mib) + "/" + self.file

    def data(self, mib):
        path = self.path(mib)
        return (struct.pack("<IH", self.attributes, len(path)) + ucs2(self.description) + path +
                ucs2(self.optional_text))


def uint16s(numbers):
    return b"".join(struct.pack("<H", number) for number in numbers)


def set_boot_variables(boot, mib, entries, order, next_entry=None, timeout=None):
    """Sets ENTRIES, BootOrder and (when given) BootNext and Timeout, all
    non-volatile, at the U-Boot prompt of BOOT."""
    at = boot.target.parameters_at
    values = [(entry.variable, entry.data(mib)) for entry in entries]
    values.append(("BootOrder", uint16s(order)))
    if next_entry is not None:
        values.append(("BootNext", uint16s([next_entry])))
    if timeout is not None:
        values.append(("Timeout", uint16s([timeout])))
    for name, data in values:
        set_variable_bytes(boot.session, EFI_GLOBAL_VARIABLE, name, at, data, True)
