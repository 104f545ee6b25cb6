# SPDX-License-Identifier: MIT
"""U-Boot's non-volatile variable file (ubootefi.var on the EFI system
partition): read, and written for U-Boot to load at its next start.

Layout, all integers little-endian, worked out from files written after
`setenv -e -nv` of variables with known names and contents:

    0   8  zero
    8   8  magic "UbEfiVa" and 0x01
    16  4  size of the file's content in bytes, header included
    20  4  CRC-32 (zlib's) of the bytes from 24 to that size
    24     the variables, each starting at a multiple of 8 from the file start:
           0   4  size of the data
           4   4  attributes (EFI_VARIABLE_*)
           8   8  time stamp (0 for variables without time-based authentication)
           16 16  vendor GUID, in EFI_GUID byte order
           32     name, UTF-16LE ending in a NUL unit, then the data

The bytes between one variable's end and the next multiple of 8 are not
cleared: U-Boot leaves whatever its buffer held there. U-Boot writes the file
only to an EFI system partition (GPT type C12A7328-..., MBR type 0xEF), on
every change of a non-volatile variable, and loads it when its UEFI starts.
"""

import struct
import uuid
import zlib
from dataclasses import dataclass

MAGIC = b"UbEfiVa\x01"
HEADER = struct.Struct("<Q8sII")
ENTRY = struct.Struct("<IIQ16s")


class VariableFileError(Exception):
    pass


@dataclass(frozen=True)
class StoredVariable:
    name: str
    guid: uuid.UUID
    attributes: int
    time: int
    data: bytes


def _name_end(content, start):
    for end in range(start, len(content) - 1, 2):
        if content[end] == 0 and content[end + 1] == 0:
            return end
    raise VariableFileError("variable name at byte %d has no NUL" % start)


def read_variables(content):
    """The variables of a ubootefi.var file's bytes, in file order."""
    if len(content) < HEADER.size:
        raise VariableFileError("%d bytes, shorter than the %d-byte header" %
                                (len(content), HEADER.size))
    reserved, magic, size, crc = HEADER.unpack_from(content)
    if magic != MAGIC:
        raise VariableFileError("magic %r, expected %r" % (magic, MAGIC))
    if reserved != 0:
        raise VariableFileError("reserved header field is 0x%x, not 0" % reserved)
    if not HEADER.size <= size <= len(content):
        raise VariableFileError("header says %d bytes, the file has %d" % (size, len(content)))
    if zlib.crc32(content[HEADER.size:size]) != crc:
        raise VariableFileError("CRC-32 0x%08x does not match the content's 0x%08x" %
                                (crc, zlib.crc32(content[HEADER.size:size])))
    variables = []
    offset = HEADER.size
    while offset < size:
        if size - offset < ENTRY.size:
            raise VariableFileError("variable at byte %d: header cut short" % offset)
        length, attributes, time, guid = ENTRY.unpack_from(content, offset)
        name_start = offset + ENTRY.size
        name_end = _name_end(content[:size], name_start)
        data_start = name_end + 2
        if data_start + length > size:
            raise VariableFileError("variable at byte %d: %d data bytes reach past the end" %
                                    (offset, length))
        variables.append(StoredVariable(content[name_start:name_end].decode("utf-16-le"),
                                        uuid.UUID(bytes_le=guid), attributes, time,
                                        bytes(content[data_start:data_start + length])))
        offset = (data_start + length + 7) & ~7
    return variables


def write_variables(variables):
    """The bytes of a file holding VARIABLES (StoredVariable records), in the
    layout above, with zero padding."""
    body = bytearray()
    for variable in variables:
        entry = (ENTRY.pack(len(variable.data), variable.attributes, variable.time,
                            variable.guid.bytes_le) +
                 (variable.name + "\0").encode("utf-16-le") + variable.data)
        body += entry + b"\0" * (-len(entry) % 8)
    return HEADER.pack(0, MAGIC, HEADER.size + len(body), zlib.crc32(body)) + bytes(body)
