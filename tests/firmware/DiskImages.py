# SPDX-License-Identifier: MIT
"""Partitioned disk images for the firmware runs: a GPT disk and an MBR disk,
each with one FAT partition holding the given files (in its root or in
directories).

The partition tables are written here (no partitioning tool is needed); the
file system is made by mkfs.vfat at the partition's offset and filled with
mcopy. Every identifier (disk GUID, partition GUID, MBR signature) is fixed,
so the device paths the firmware builds from these disks are the same on
every run.
"""

import os
import struct
import subprocess
import uuid
import zlib
from dataclasses import dataclass

from FirmwareTargets import find_tool

SECTOR = 512
ESP_TYPE = uuid.UUID("c12a7328-f81f-11d2-ba4b-00a0c93ec93b")
BASIC_DATA_TYPE = uuid.UUID("ebd0a0a2-b9e5-4433-87c0-68b6b72699c7")


@dataclass(frozen=True)
class Partition:
    """Where the FAT file system lies, for mtools (IMAGE@@OFFSET)."""
    image: str
    first_lba: int
    sectors: int

    @property
    def mtools_image(self):
        return "%s@@%d" % (self.image, self.first_lba * SECTOR)


def _mbr_entry(kind, first_lba, sectors):
    # Status, CHS start, type, CHS end, first LBA, sector count. The CHS
    # fields hold the "beyond CHS" values; readers use the LBA fields.
    return struct.pack("<B3sB3sII", 0, b"\xfe\xff\xff", kind, b"\xfe\xff\xff", first_lba, sectors)


def _mbr(signature, entries):
    sector = bytearray(SECTOR)
    struct.pack_into("<I", sector, 440, signature)
    for index, entry in enumerate(entries):
        sector[446 + 16 * index:446 + 16 * (index + 1)] = entry
    sector[510:512] = b"\x55\xaa"
    return bytes(sector)


def _gpt_header(disk_guid, my_lba, alternate_lba, entries_lba, total, entries_crc):
    fields = [b"EFI PART", 0x00010000, 92, 0, 0, my_lba, alternate_lba, 34, total - 34,
              disk_guid.bytes_le, entries_lba, 128, 128, entries_crc]
    layout = "<8sIIIIQQQQ16sQIII"
    header = struct.pack(layout, *fields)
    fields[3] = zlib.crc32(header)
    return struct.pack(layout, *fields).ljust(SECTOR, b"\0")


def _format(partition, files):
    # mkfs.vfat warns that the image reaches past the partition; it does so
    # on purpose (the backup GPT, the space after it), so its output is kept
    # for a failure only.
    made = subprocess.run([find_tool("mkfs.vfat"), "--offset", str(partition.first_lba),
                           partition.image, str(partition.sectors * SECTOR // 1024)],
                          capture_output=True, text=True)
    if made.returncode != 0:
        raise subprocess.CalledProcessError(made.returncode, made.args, made.stdout, made.stderr)
    made_directories = set()
    for entry in files:
        # A file goes to the root under its own name, or to the path on the
        # partition a (source, "DIR/NAME") pair gives, its directories made.
        source, target = (entry, os.path.basename(entry)) if isinstance(entry, str) else entry
        parts = target.split("/")
        for depth in range(1, len(parts)):
            directory = "/".join(parts[:depth])
            if directory not in made_directories:
                subprocess.run([find_tool("mmd"), "-i", partition.mtools_image, "::/" + directory],
                               check=True)
                made_directories.add(directory)
        subprocess.run([find_tool("mcopy"), "-i", partition.mtools_image, source, "::/" + target],
                       check=True)


def _blank(path, total):
    if os.path.exists(path):
        os.remove(path)
    with open(path, "wb") as image:
        image.truncate(total * SECTOR)


def make_gpt_disk(path, files, disk_guid, partition_guid, part_type=ESP_TYPE, mib=16):
    """A GPT disk with one FAT partition from LBA 2048 to 1 MiB before the end."""
    total = mib * 2048
    _blank(path, total)
    first, last = 2048, total - 2048 - 1
    entry = struct.pack("<16s16sQQQ72s", part_type.bytes_le, partition_guid.bytes_le, first, last,
                        0, "FAT".encode("utf-16-le"))
    entries = entry.ljust(128 * 128, b"\0")
    entries_crc = zlib.crc32(entries)
    with open(path, "r+b") as image:
        image.write(_mbr(0, [_mbr_entry(0xEE, 1, min(total - 1, 0xFFFFFFFF))]))
        image.write(_gpt_header(disk_guid, 1, total - 1, 2, total, entries_crc))
        image.write(entries)
        image.seek((total - 33) * SECTOR)
        image.write(entries)
        image.write(_gpt_header(disk_guid, total - 1, 1, total - 33, total, entries_crc))
    partition = Partition(path, first, last - first + 1)
    _format(partition, files)
    return partition


def make_mbr_disk(path, files, signature, kind=0x0C, mib=8):
    """An MBR disk with one FAT partition from LBA 2048 to the end."""
    total = mib * 2048
    _blank(path, total)
    first = 2048
    with open(path, "r+b") as image:
        image.write(_mbr(signature, [_mbr_entry(kind, first, total - first)]))
    partition = Partition(path, first, total - first)
    _format(partition, files)
    return partition


def read_file(partition, name, out):
    """Copies NAME from the partition's root to OUT; False when it is not there."""
    done = subprocess.run([find_tool("mcopy"), "-n", "-i", partition.mtools_image, "::/" + name,
                           out], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return done.returncode == 0


def gpt_partition(image, number):
    """(first LBA, sector count, unique partition GUID) of partition NUMBER
    as the image's primary GPT gives them (CRC-checked)."""
    with open(image, "rb") as disk:
        disk.seek(SECTOR)
        header = disk.read(92)
        if header[:8] != b"EFI PART":
            raise ValueError("%s: no GPT header at LBA 1" % image)
        check = bytearray(header)
        check[16:20] = b"\0\0\0\0"
        if zlib.crc32(bytes(check)) != struct.unpack_from("<I", header, 16)[0]:
            raise ValueError("%s: the GPT header's CRC-32 does not match" % image)
        entries_lba, count, size = struct.unpack_from("<QII", header, 72)
        if not 1 <= number <= count:
            raise ValueError("%s: no partition %d in a table of %d" % (image, number, count))
        disk.seek(entries_lba * SECTOR + (number - 1) * size)
        entry = disk.read(size)
    unique = uuid.UUID(bytes_le=entry[16:32])
    first, last = struct.unpack_from("<QQ", entry, 32)
    return first, last - first + 1, unique
