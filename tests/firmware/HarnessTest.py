#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Unit tests of the harness pieces that judge the firmware runs: the
variable file reader and writer, the difference keys, the README tables and
the inventory line reader, the Depends reader of the guest's packages. Run
by CTest without QEMU."""

import os
import struct
import sys
import tempfile
import unittest
import uuid
import zlib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from BootManagerCases import (MALFORMED, MALFORMED_HEADING, MalformedAnswer,  # noqa: E402
                              expected_malformed)
from GuestPackages import depends_names  # noqa: E402
from InventoryRecords import RecordError, TextField, read_run, unescape  # noqa: E402
from PathDifferences import (Difference, TableError, differences,  # noqa: E402
                             expected_differences, expected_round_trip_exceptions,
                             unusual_characters)
from UBootVariableFile import (StoredVariable, VariableFileError, read_variables,  # noqa: E402
                               write_variables)

# ubootefi.var as U-Boot 2023.01 wrote it after `setenv -e -nv` of TestVarA
# (16 bytes "A") under 12345678-1234-1234-1234-123456789abc. The last six
# bytes are padding U-Boot did not clear.
UBOOT_FILE = bytes.fromhex(
    "00000000000000005562456669566101a0000000325f84f30600000007000000"
    "000000000000000061dfe48bca93d211aa0d00e098032b8c50006c0061007400"
    "66006f0072006d004c0061006e0067000000656e2d5553001000000007000000"
    "000000000000000078563412341234121234123456789abc5400650073007400"
    "56006100720041000000414141414141414141414141414141416f0072007400")


def with_crc(content):
    """CONTENT with the header's CRC made right again."""
    content = bytearray(content)
    size = struct.unpack_from("<I", content, 16)[0]
    struct.pack_into("<I", content, 20, zlib.crc32(content[24:size]))
    return bytes(content)


def patched(content, offset, data, fix_crc=True):
    content = bytearray(content)
    content[offset:offset + len(data)] = data
    return with_crc(content) if fix_crc else bytes(content)


class VariableFileTest(unittest.TestCase):
    def test_reads_the_file_uboot_wrote(self):
        self.assertEqual(read_variables(UBOOT_FILE), [
            StoredVariable("PlatformLang", uuid.UUID("8be4df61-93ca-11d2-aa0d-00e098032b8c"), 7, 0,
                           b"en-US\0"),
            StoredVariable("TestVarA", uuid.UUID("12345678-1234-1234-1234-123456789abc"), 7, 0,
                           b"A" * 16),
        ])

    def test_written_file_reads_back(self):
        cases = [
            [],
            [StoredVariable("A", uuid.uuid4(), 7, 0, b"")],
            # Names and data of odd and even lengths, so every padding size occurs.
            [StoredVariable("Boot0001", uuid.uuid4(), 7, 0, bytes(range(i))) for i in range(9)],
            [StoredVariable("Timed", uuid.uuid4(), 0x27, 0x1122334455667788, b"\xff" * 3)],
        ]
        for variables in cases:
            with self.subTest(count=len(variables)):
                written = write_variables(variables)
                self.assertEqual(len(written) % 8, 0)
                self.assertEqual(read_variables(written), variables)

    def test_malformed_files_are_refused_with_the_place(self):
        cases = [
            ("shorter than the header", UBOOT_FILE[:20], "shorter than the 24-byte header"),
            ("magic", patched(UBOOT_FILE, 8, b"UbEfiVb\x01"), "magic"),
            ("version in the magic", patched(UBOOT_FILE, 15, b"\x02"), "magic"),
            ("reserved field", patched(UBOOT_FILE, 0, b"\x01"), "reserved"),
            ("CRC", patched(UBOOT_FILE, 0x52, b"E", fix_crc=False), "CRC-32"),
            ("size past the file", patched(UBOOT_FILE, 16, b"\xa8"), "header says 168 bytes"),
            ("data past the end", patched(UBOOT_FILE, 0x58, b"\x20"),
             "variable at byte 88: 32 data bytes reach past the end"),
            ("name without its NUL", with_crc(UBOOT_FILE[:0x10] + b"\x88" + UBOOT_FILE[0x11:0x88]),
             "variable name at byte 120 has no NUL"),
            ("entry header cut short", with_crc(UBOOT_FILE[:0x10] + b"\x60" + UBOOT_FILE[0x11:0x60]),
             "variable at byte 88: header cut short"),
        ]
        for name, content, message in cases:
            with self.subTest(name):
                with self.assertRaises(VariableFileError) as raised:
                    read_variables(content)
                self.assertIn(message, str(raised.exception))


GUID_UPPER = "VenHw(E61D73B9-A384-4ACC-AEAB-82E828F3628B)"
GUID_LOWER = GUID_UPPER.lower().replace("venhw", "VenHw")


class DifferencesTest(unittest.TestCase):
    def test_keys(self):
        cases = [
            ("same text", "Pci(0x1,0x0)", "Pci(0x1,0x0)", set()),
            ("leading slash", "Pci(0x1,0x0)", "/Pci(0x1,0x0)", {Difference("(path)", "leading /")}),
            ("hex digits in the other case", GUID_UPPER + "/HD(1,MBR,0x4E534721,0x800,0x3800)",
             GUID_LOWER + "/HD(1,MBR,0x4e534721,0x800,0x3800)",
             {Difference("VenHw", "hex case"), Difference("HD", "hex case")}),
            ("a word in the other case is not a spelling", "Uart(DEFAULT,8,N,1)",
             "Uart(default,8,N,1)", {Difference("Uart", "parameter 1", "DEFAULT", "default")}),
            ("number spelled otherwise", "MAC(525252525252,0x1)", "MAC(525252525252,1)",
             {Difference("MAC", "parameter 2", "0x1", "1")}),
            ("keyword", "UsbHub(0x0,0x0,0x0,0x1)", "UsbClass(0x0,0x0,0x9,0x0,0x1)",
             {Difference("UsbHub", "keyword", "UsbHub", "UsbClass")}),
            ("parameter count", "Sata(0x1,0xFFFF,0x0)", "Sata(0x1,0x0)",
             {Difference("Sata", "parameters", "Sata(0x1,0xFFFF,0x0)", "Sata(0x1,0x0)")}),
            ("file path", "Pci(0x1,0x0)/\\EFI\\a.efi", "Pci(0x1,0x0)/\\EFI\\A.EFI",
             {Difference("FilePath", "text", "\\EFI\\a.efi", "\\EFI\\A.EFI")}),
            ("node count", "Pci(0x1,0x0)/Pci(0x2,0x0)", "Pci(0x1,0x0)",
             {Difference("(path)", "node count", "Pci(0x1,0x0)/Pci(0x2,0x0)", "Pci(0x1,0x0)")}),
            ("instances compared node by node", "Pci(0x1,0x0),Pci(0x2,0x0)",
             "Pci(0x1,0x0),Pci(2,0x0)", {Difference("Pci", "parameter 1", "0x2", "2")}),
            ("slash inside parentheses is not a separator", "Uri(http://a/b)", "Uri(http://a/c)",
             {Difference("Uri", "parameter 1", "http://a/b", "http://a/c")}),
        ]
        for name, ours, theirs, expected in cases:
            with self.subTest(name):
                self.assertEqual(differences(ours, theirs), expected)

    def test_unusual_characters(self):
        cases = [
            ("GUIDs, numbers, words", GUID_UPPER + "/HD(1,GPT,4E534731-0000-4000-8000-0000000000E5,"
             "0x800,0x7000)/Uart(DEFAULT,DEFAULT,D,D)", []),
            ("addresses", "IPv4(192.168.0.1,TCP,Static,10.0.0.1)/IPv6(::1,UDP,StatelessAutoConfigure,"
             "fe80::1)", []),
            ("file path text is free", "Pci(0x1,0x0)/\\EFI\\a b+c.efi", []),
            ("space", "Pci(0x1 ,0x0)", [("Pci(0x1 ,0x0)", "0x1 ")]),
            ("control character", "Ctrl(0x1\t)", [("Ctrl(0x1\t)", "0x1\t")]),
            ("non-ASCII", "VenHw(E61D73B9-A384-4ACC-AEAB-82E828F3628B,0\u00e9)",
             [("VenHw(E61D73B9-A384-4ACC-AEAB-82E828F3628B,0\u00e9)", "0\u00e9")]),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(unusual_characters(text), expected)


README_TEXT = """# x

## Differences between our text and U-Boot's

| Kind | Field | Ours | U-Boot's | Flags | Arch | Reason |
|---|---|---|---|---|---|---|
| (path) | leading / | `x` | `y` | both | both | cells ignored for this field |
| MAC | parameter 2 | `0x1` | `1` | plain | aa64 | r |

## Our texts of U-Boot's paths that do not parse back

| Kind | Ours | Parses back as | Arch | Reason |
|---|---|---|---|---|
| Uart | `Uart(DEFAULT,DEFAULT,D,D)` | `030e13` | x64 | r |

## After
| a | b |
"""


class ReadmeTablesTest(unittest.TestCase):
    def readme(self, text):
        handle, path = tempfile.mkstemp(suffix=".md")
        with os.fdopen(handle, "w") as out:
            out.write(text)
        self.addCleanup(os.remove, path)
        return path

    def test_rows_expand_to_keys(self):
        path = self.readme(README_TEXT)
        slash = Difference("(path)", "leading /")
        self.assertEqual(expected_differences("x64", path), {("plain", slash), ("short", slash)})
        self.assertEqual(expected_differences("aa64", path),
                         {("plain", slash), ("short", slash),
                          ("plain", Difference("MAC", "parameter 2", "0x1", "1"))})
        self.assertEqual(expected_round_trip_exceptions("x64", path),
                         {("Uart", "Uart(DEFAULT,DEFAULT,D,D)", "030E13")})
        self.assertEqual(expected_round_trip_exceptions("aa64", path), set())

    def test_broken_tables_are_refused(self):
        cases = [
            ("no such section", README_TEXT.replace("## Differences between", "## Other")),
            ("a row with a cell too few", README_TEXT.replace("| plain | aa64 | r |", "| plain | r |")),
        ]
        for name, text in cases:
            with self.subTest(name):
                with self.assertRaises(TableError):
                    expected_differences("x64", self.readme(text))


def malformed_table(rows):
    return ("# x\n\n%s\n\n| Cut | U-Boot | devpath load-option | Says | Reason |\n"
            "|---|---|---|---|---|\n%s\n## After\n" % (MALFORMED_HEADING, "\n".join(rows)))


class MalformedTableTest(unittest.TestCase):
    ROWS = ["| %s | refused | exit 1 | `node Length below 4` | r |" % name for name, _ in MALFORMED]

    def readme(self, text):
        handle, path = tempfile.mkstemp(suffix=".md")
        with os.fdopen(handle, "w") as out:
            out.write(text)
        self.addCleanup(os.remove, path)
        return path

    def test_the_readme_has_a_row_for_every_cut(self):
        self.assertEqual(sorted(expected_malformed()), sorted(name for name, _ in MALFORMED))

    def test_rows(self):
        rows = list(self.ROWS)
        rows[0] = "| %s | refused | exit 0 | `{path}  (no end node)` | r |" % MALFORMED[0][0]
        rows[1] = "| %s | refused | exit 0 | - | r |" % MALFORMED[1][0]
        answers = expected_malformed(self.readme(malformed_table(rows)))
        self.assertEqual(answers[MALFORMED[0][0]], MalformedAnswer(0, "{path}  (no end node)"))
        self.assertEqual(answers[MALFORMED[1][0]], MalformedAnswer(0, None))
        self.assertEqual(answers[MALFORMED[2][0]], MalformedAnswer(1, "node Length below 4"))

    def test_broken_tables_are_refused(self):
        cases = [
            ("a cut without its row", self.ROWS[1:]),
            ("a row for no cut", self.ROWS + ["| no such cut | refused | exit 1 | `x` | r |"]),
            ("U-Boot boots a cut", [self.ROWS[0].replace("refused", "booted")] + self.ROWS[1:]),
            ("exit status of a usage error", [self.ROWS[0].replace("exit 1", "exit 2")] +
             self.ROWS[1:]),
            ("a cell too few", [self.ROWS[0].replace(" r |", "")] + self.ROWS[1:]),
            ("a refusal without its message", [self.ROWS[0].replace("`node Length below 4`", "-")]
             + self.ROWS[1:]),
        ]
        for name, rows in cases:
            with self.subTest(name):
                with self.assertRaises(TableError):
                    expected_malformed(self.readme(malformed_table(rows)))


class DependsNamesTest(unittest.TestCase):
    def test_fields(self):
        rows = (
            ("", []),
            ("libc6 (>= 2.34)", ["libc6"]),
            # As dpkg-shlibdeps writes it for the tools.
            ("libblkid1 (>= 2.30.2), libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 11)",
             ["libblkid1", "libc6", "libgcc-s1", "libstdc++6"]),
            ("libgcc-s1 | libgcc1, gcc-12-base (= 12.2.0-14)", ["libgcc-s1", "gcc-12-base"]),
            ("libgcc-s1|libgcc1", ["libgcc-s1"]),
            ("python3:any (>= 3.9), debconf(>=0.5)", ["python3", "debconf"]),
            ("  libc6  ,  , zlib1g", ["libc6", "zlib1g"]),
        )
        for listed, names in rows:
            with self.subTest(listed=listed):
                self.assertEqual(depends_names(listed), names)


class InventoryRecordsTest(unittest.TestCase):
    def test_escapes(self):
        cases = [
            ("plain", "Pci(0x1,0x0)", "Pci(0x1,0x0)"),
            ("tab and caret", "a^0009b^005E", "a\tb^"),
            ("surrogate pair", "^D83D^DE00", "\U0001F600"),
            ("lower-case digits are no escape", "^00e9", "^00e9"),
        ]
        for name, field, text in cases:
            with self.subTest(name):
                self.assertEqual(unescape(field), text)

    def test_run(self):
        console = ("noise\r\n\x1b[0mPathInventory: begin\r\n"
                   "path\thandle 000\t7FFF0400\tok\t=\t=\t=/\t!NULL\r\n"
                   "note\tloaded-image\tno file path\r\nPathInventory: end\r\n")
        path, note = read_run(console)
        self.assertEqual((path.origin, path.hex, path.walk), ("handle 000", "7FFF0400", "ok"))
        self.assertEqual(path.firmware_plain, TextField("/"))
        self.assertEqual(path.firmware_short, TextField(None, "NULL"))
        self.assertEqual((note.origin, note.text), ("loaded-image", "no file path"))
        cases = [
            ("no end marker", "PathInventory: begin\r\n"),
            ("a field too few", "PathInventory: begin\r\npath\th\t-\tok\t=\t=\t=\r\n"
             "PathInventory: end\r\n"),
            ("text field without its mark", "PathInventory: begin\r\npath\th\t-\tok\tx\t=\t=\t=\r\n"
             "PathInventory: end\r\n"),
        ]
        for name, text in cases:
            with self.subTest(name):
                with self.assertRaises(RecordError):
                    read_run(text)


if __name__ == "__main__":
    unittest.main()
