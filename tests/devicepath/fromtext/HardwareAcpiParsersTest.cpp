// SPDX-License-Identifier: MIT
// Hardware and ACPI keywords: (keyword, parameter text) to exact node bytes.
#include "tests/devicepath/fromtext/ParseCase.h"

#include "tests/support/FirmwareFixture.h"

namespace {

// The text names the device first, but the node stores the function at byte 4 and the device at
// byte 5. Fields start at 4 because the header takes four bytes.
ExpectedNode Pci(std::uint8_t Function, std::uint8_t Device) {
  return ExpectedNode(0x01, 0x01, 6).U8(4, Function).U8(5, Device);
}

// The address follows the one-byte interface type directly, so it sits unaligned at byte 5 and the
// node is 4 + 1 + 8 = 13 bytes long.
ExpectedNode Bmc(std::uint8_t InterfaceType, std::uint64_t Address) {
  return ExpectedNode(0x01, 0x06, 13).U8(4, InterfaceType).U64(5, Address);
}

// Header and GUID take 20 bytes and the data starts at byte 20. Data length is the digit count
// halved and rounded up: ABC makes the node 22 bytes long, though the odd digit count leaves both
// data bytes zero.
ExpectedNode Vendor(std::size_t Length) {
  return ExpectedNode(0x01, 0x04, Length);
}

ExpectedNode Acpi(std::uint32_t Hid, std::uint32_t Uid) {
  return ExpectedNode(0x02, 0x01, 12).U32(4, Hid).U32(8, Uid);
}

// Three NUL-terminated strings follow the 16 fixed bytes, so the shortest node has 19 bytes. The
// node order is HID, UID, CID, while AcpiEx text gives CID before UID, for both numbers and
// strings. HID1, UID22 and CIDX start at 16, 21 and 27 and end the node at 32.
ExpectedNode AcpiEx(std::size_t Length, std::uint32_t Hid, std::uint32_t Uid, std::uint32_t Cid) {
  return ExpectedNode(0x02, 0x02, Length).U32(4, Hid).U32(8, Uid).U32(12, Cid);
}

// Numbers are cut to their field, so 0x1FF becomes 0xFF and 4294967297 becomes 1, while a decimal
// too large for 64 bits gives all ones. A leading zero does not mean octal: 010 is 10. Spaces may
// precede 0x, but after a tab the text is read as decimal and \t0x10 stops at the x with 0. The
// BMC address is read as hex even without a prefix, so 10 is 0x10.
const ParseCase HardwareCases[] = {
    {"Pci device first", u"Pci", u"0x1F,7", Pci(0x07, 0x1F)},
    {"Pci device only", u"Pci", u"2", Pci(0, 2)},
    {"Pci no parameters", u"Pci", u"", Pci(0, 0)},
    {"Pci surplus ignored", u"Pci", u"0x1F,7,9,junk", Pci(0x07, 0x1F)},
    {"Pci low bits kept", u"Pci", u"0x1FF,  010", Pci(10, 0xFF)},
    {"Pci tab before 0x reads decimal", u"Pci", u"\t0x10,  0X0a", Pci(0x0A, 0)},
    {"Pci unreadable numbers", u"Pci", u"x10,zz", Pci(0, 0)},
    {"PcCard", u"PcCard", u"5", ExpectedNode(0x01, 0x02, 5).U8(4, 5)},
    {"MemoryMapped", u"MemoryMapped", u"1,0x1000,0xFFFFFFFFFFFFFFFF",
     ExpectedNode(0x01, 0x03, 24).U32(4, 1).U64(8, 0x1000).U64(16, ~0ULL)},
    {"MemoryMapped decimal overflow", u"MemoryMapped", u"0x100000002,18446744073709551616,4096",
     ExpectedNode(0x01, 0x03, 24).U32(4, 2).U64(8, ~0ULL).U64(16, 4096)},
    {"Ctrl", u"Ctrl", u"0x12345678", ExpectedNode(0x01, 0x05, 8).U32(4, 0x12345678)},
    {"Ctrl low 32 bits", u"Ctrl", u"4294967297", ExpectedNode(0x01, 0x05, 8).U32(4, 1)},
    {"BMC decimal-looking address is hex", u"BMC", u"1,10", Bmc(1, 0x10)},
    {"BMC prefixed address", u"BMC", u"1,0x10", Bmc(1, 0x10)},
    {"BMC unaligned 64-bit address", u"BMC", u"0x1FF,0x123456789ABCDEF0",
     Bmc(0xFF, 0x123456789ABCDEF0)},
    {"BMC no address", u"BMC", u"3", Bmc(3, 0)},
    {"VenHw odd data stays zero", u"VenHw", SAMPLE_GUID u",ABC",
     Vendor(22).Raw(4, SampleGuidBytes)},
    {"VenHw one byte", u"VenHw", SAMPLE_GUID u",AB",
     Vendor(21).Raw(4, SampleGuidBytes).U8(20, 0xAB)},
    {"VenHw mixed case data", u"VenHw", SAMPLE_GUID u",0aFf10",
     Vendor(23).Raw(4, SampleGuidBytes).Raw(20, {0x0A, 0xFF, 0x10})},
    {"VenHw no data", u"VenHw", SAMPLE_GUID, Vendor(20).Raw(4, SampleGuidBytes)},
    {"VenHw non-hex data stays zero", u"VenHw", SAMPLE_GUID u",01G3",
     Vendor(22).Raw(4, SampleGuidBytes)},
    {"VenHw braced GUID stays zero", u"VenHw", u"{12345678-9ABC-DEF0-1122-334455667788},01",
     Vendor(21).U8(20, 0x01)},
    {"VenHw surplus ignored", u"VenHw", SAMPLE_GUID u",AB,CD",
     Vendor(21).Raw(4, SampleGuidBytes).U8(20, 0xAB)},
    {"VenHw nothing", u"VenHw", u"", Vendor(20)},
};

// Expected HIDs keep the low five bits of each of the first three characters, so pnp equals PNP,
// and read the rest as a hex product cut to 16 bits: 12345 gives 0x2345. The text 0x41D0 therefore
// yields the letters 0, x, 4 (0x4314) and the product 0x01D0. In AcpiExp a CID that starts with 0
// means none, even 0A03. AcpiAdr stops at the first empty parameter, but its node has room for one
// value even when the text has none.
const ParseCase AcpiCases[] = {
    {"Acpi PNP0A03", u"Acpi", u"PNP0A03,0", Acpi(0x0A0341D0, 0)},
    {"Acpi lower case letters", u"Acpi", u"pnp0a03,0", Acpi(0x0A0341D0, 0)},
    {"Acpi other vendor", u"Acpi", u"ABC1234,0x10", Acpi(0x12340443, 16)},
    {"Acpi no UID", u"Acpi", u"PNP0501", Acpi(0x050141D0, 0)},
    {"Acpi letters only", u"Acpi", u"PNP,7", Acpi(0x41D0, 7)},
    {"Acpi product low 16 bits", u"Acpi", u"PNP12345,0", Acpi(0x234541D0, 0)},
    {"Acpi number HID read as letters", u"Acpi", u"0x41D0,0", Acpi(0x01D04314, 0)},
    {"Acpi empty HID", u"Acpi", u",1", Acpi(0, 1)},
    {"Acpi two-character HID", u"Acpi", u"PN,1", Acpi(0, 1)},
    {"Acpi surplus ignored", u"Acpi", u"PNP0A03,2,3", Acpi(0x0A0341D0, 2)},
    {"PciRoot", u"PciRoot", u"0x1", Acpi(0x0A0341D0, 1)},
    {"PciRoot no UID", u"PciRoot", u"", Acpi(0x0A0341D0, 0)},
    {"PcieRoot", u"PcieRoot", u"3", Acpi(0x0A0841D0, 3)},
    {"Floppy", u"Floppy", u"1", Acpi(0x060441D0, 1)},
    {"Keyboard", u"Keyboard", u"0", Acpi(0x030141D0, 0)},
    {"Serial", u"Serial", u"4294967295", Acpi(0x050141D0, 0xFFFFFFFF)},
    {"ParallelPort", u"ParallelPort", u"2,9", Acpi(0x040141D0, 2)},
    {"AcpiEx three empty strings", u"AcpiEx", u"PNP0A03,PNP0A08,5,,,",
     AcpiEx(19, 0x0A0341D0, 5, 0x0A0841D0)},
    {"AcpiEx strings reordered", u"AcpiEx", u"PNP0A03,PNP0A08,5,HID1,CIDX,UID22",
     AcpiEx(32, 0x0A0341D0, 5, 0x0A0841D0).Text(16, "HID1").Text(21, "UID22").Text(27, "CIDX")},
    {"AcpiEx empty CID is none", u"AcpiEx", u"PNP0A03,,0,a,,b",
     AcpiEx(21, 0x0A0341D0, 0, 0).Text(16, "a").Text(18, "b")},
    {"AcpiEx characters narrowed", u"AcpiEx", u"PNP0A03,PNP0A03,1,\u263A\u00E9,,",
     AcpiEx(21, 0x0A0341D0, 1, 0x0A0341D0).Raw(16, {0x3A, 0xE9})},
    {"AcpiEx nothing", u"AcpiEx", u"", AcpiEx(19, 0, 0, 0)},
    {"AcpiExp", u"AcpiExp", u"PNP0A03,0,abc", AcpiEx(22, 0x0A0341D0, 0, 0).Text(17, "abc")},
    {"AcpiExp CID starting with 0", u"AcpiExp", u"PNP0A03,0A03,x",
     AcpiEx(20, 0x0A0341D0, 0, 0).Text(17, "x")},
    {"AcpiExp CID", u"AcpiExp", u"PNP0A03,PNP0501,x",
     AcpiEx(20, 0x0A0341D0, 0, 0x050141D0).Text(17, "x")},
    {"AcpiExp empty UID string", u"AcpiExp", u"PNP0A03,,", AcpiEx(19, 0x0A0341D0, 0, 0)},
    {"AcpiExp surplus ignored", u"AcpiExp", u"PNP0A03,0,abc,def",
     AcpiEx(22, 0x0A0341D0, 0, 0).Text(17, "abc")},
    {"AcpiAdr three values", u"AcpiAdr", u"1,2,3",
     ExpectedNode(0x02, 0x03, 16).U32(4, 1).U32(8, 2).U32(12, 3)},
    {"AcpiAdr no value", u"AcpiAdr", u"", ExpectedNode(0x02, 0x03, 8)},
    {"AcpiAdr ends at empty parameter", u"AcpiAdr", u"1,,2", ExpectedNode(0x02, 0x03, 8).U32(4, 1)},
    {"AcpiAdr trailing comma", u"AcpiAdr", u"0x80010100,",
     ExpectedNode(0x02, 0x03, 8).U32(4, 0x80010100)},
};

// Each table has its own fixture class because an instantiation runs all tests of its suite; with
// one shared class both tables would run through both tests.
class HardwareParser : public FirmwareTestWithParam<ParseCase> {};
class AcpiParser : public FirmwareTestWithParam<ParseCase> {};

TEST_P(HardwareParser, BuildsExactNode) {
  CheckParseCase(GetParam());
}
TEST_P(AcpiParser, BuildsExactNode) {
  CheckParseCase(GetParam());
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique
// within a suite. Row names contain spaces, so they go through CaseName, and two rows of one table
// must not end up with the same result.
auto NameOf = [](const ::testing::TestParamInfo<ParseCase> &Info) {
  return CaseName(Info.param.Name);
};

INSTANTIATE_TEST_SUITE_P(Keywords, HardwareParser, ::testing::ValuesIn(HardwareCases), NameOf);
INSTANTIATE_TEST_SUITE_P(Keywords, AcpiParser, ::testing::ValuesIn(AcpiCases), NameOf);

// The identifier reader on its own: texts shorter than three characters
// give 0 and, held in exact-size blocks, are not read past their end.
TEST(TextToEisaId, ShortTextsGiveZero) {
  for (std::u16string_view Text : {u"", u"P", u"PN"}) {
    // The call below passes no length, so the reader has to notice the end from the characters
    // themselves.
    ExactText Exact(Text);
    EXPECT_EQ(TextToEisaId(Exact.Get()), 0u) << Text.size() << " characters";
  }
  // Three letters are the shortest text that yields a vendor. With no digits after them the
  // product half stays 0, as in the "Acpi letters only" row.
  ExactText Three(u"PNP");
  EXPECT_EQ(TextToEisaId(Three.Get()), 0x41D0u);
}

} // namespace
