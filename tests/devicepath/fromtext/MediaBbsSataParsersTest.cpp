// SPDX-License-Identifier: MIT
// Media, BBS and SATA keywords: (keyword, parameter text) to exact node bytes.
#include "tests/devicepath/fromtext/ParseCase.h"

#include "tests/support/FirmwareFixture.h"

namespace {

// Bytes 24 to 39 hold the signature, which is no argument here: rows that expect one add it with
// Raw, and a row without it expects those 16 bytes to stay clear.
ExpectedNode HardDrive(std::uint32_t Number, std::uint64_t Start, std::uint64_t Size,
                       std::uint8_t MbrType, std::uint8_t SignatureType) {
  return ExpectedNode(0x04, 0x01, 42)
      .U32(4, Number)
      .U64(8, Start)
      .U64(16, Size)
      .U8(40, MbrType)
      .U8(41, SignatureType);
}

// The type GUID belongs at bytes 20 to 35, between the end address and the instance, although the
// text gives it last. Rows add it themselves. Both addresses start at offsets that are not
// multiples of eight.
ExpectedNode RamDisk(std::uint64_t Start, std::uint64_t End, std::uint16_t Instance) {
  return ExpectedNode(0x04, 0x09, 38).U64(4, Start).U64(12, End).U16(36, Instance);
}

// Node and text use the same order here, with three 16-bit fields packed straight after the
// header.
ExpectedNode Sata(std::uint16_t Hba, std::uint16_t Multiplier, std::uint16_t Lun) {
  return ExpectedNode(0x03, 0x12, 10).U16(4, Hba).U16(6, Multiplier).U16(8, Lun);
}

// The description starts at byte 8 as one byte per character plus a NUL, so an empty one gives the
// minimum of 9 and Stick gives 8 + 5 + 1 = 14.
ExpectedNode Bbs(std::size_t Length, std::uint16_t DeviceType, std::uint16_t StatusFlag) {
  return ExpectedNode(0x05, 0x01, Length).U16(4, DeviceType).U16(6, StatusFlag);
}

// Stored bytes of the four standard RAM disk type GUIDs, from their text forms.
const Bytes VirtualDiskGuid = {0x5A, 0x53, 0xAB, 0x77, 0xFC, 0x45, 0x4B, 0x62,
                               0x55, 0x60, 0xF7, 0xB2, 0x81, 0xD1, 0xF9, 0x6E};
// These bytes are spelled out instead of taken from the parsers' GUID constants, so a wrong
// constant cannot agree with itself. The same values stand in GuidCases of
// DevicePathNodesTest.cpp. Here 30 BD 5A 3D is the text group 3D5ABD30.
const Bytes VirtualCdGuid = {0x30, 0xBD, 0x5A, 0x3D, 0x75, 0x41, 0xCE, 0x87,
                             0x6D, 0x64, 0xD2, 0xAD, 0xE5, 0x23, 0xC4, 0xBB};
const Bytes PersistentVirtualDiskGuid = {0xC9, 0x02, 0xEA, 0x5C, 0x07, 0x4D, 0xD3, 0x69,
                                         0x26, 0x9F, 0x44, 0x96, 0xFB, 0xE0, 0x96, 0xF9};
const Bytes PersistentVirtualCdGuid = {0x88, 0x81, 0x01, 0x08, 0xCD, 0x42, 0x48, 0xBB,
                                       0x10, 0x0F, 0x53, 0x87, 0xD5, 0x3D, 0xED, 0x3D};

// For HD the words MBR and GPT set both type bytes, to 1 or 2, and choose how the signature is
// read: a 32-bit number stored low byte first, so that 0x123456789 leaves 89 67 45 23, or a GUID.
// Any other format is read as a number into the signature type alone, and the signature text is
// ignored; mbr in lower case is no number and gives 0. The four named RAM disk keywords supply
// their own type GUID, so a fourth parameter has no effect.
const ParseCase MediaCases[] = {
    {"HD MBR", u"HD", u"1,MBR,0x12345678,0x800,0x100000",
     HardDrive(1, 0x800, 0x100000, 1, 1).Raw(24, {0x78, 0x56, 0x34, 0x12})},
    {"HD MBR signature cut to 32 bits", u"HD", u"1,MBR,0x123456789,0,0",
     HardDrive(1, 0, 0, 1, 1).Raw(24, {0x89, 0x67, 0x45, 0x23})},
    {"HD GPT", u"HD", u"2,GPT," SAMPLE_GUID u",34,1000",
     HardDrive(2, 34, 1000, 2, 2).Raw(24, SampleGuidBytes)},
    {"HD GPT braced GUID stays zero", u"HD", u"2,GPT,{12345678-9ABC-DEF0-1122-334455667788},1,2",
     HardDrive(2, 1, 2, 2, 2)},
    {"HD lower-case word is a number", u"HD", u"1,mbr,0x1234,5,6", HardDrive(1, 5, 6, 0, 0)},
    {"HD numeric format ignores signature", u"HD", u"1,1,0x1234,5,6", HardDrive(1, 5, 6, 0, 1)},
    {"HD numeric format low 8 bits", u"HD", u"1,0x1FF,0x1234", HardDrive(1, 0, 0, 0, 0xFF)},
    {"HD no parameters", u"HD", u"", HardDrive(0, 0, 0, 0, 0)},
    {"HD surplus ignored", u"HD", u"1,MBR,0x12345678,0x800,0x100000,7",
     HardDrive(1, 0x800, 0x100000, 1, 1).Raw(24, {0x78, 0x56, 0x34, 0x12})},
    {"CDROM", u"CDROM", u"2,0x10,0x20",
     ExpectedNode(0x04, 0x02, 24).U32(4, 2).U64(8, 0x10).U64(16, 0x20)},
    {"VenMedia", u"VenMedia", SAMPLE_GUID u",C0DE",
     ExpectedNode(0x04, 0x03, 22).Raw(4, SampleGuidBytes).Raw(20, {0xC0, 0xDE})},
    {"VenMedia odd data stays zero", u"VenMedia", SAMPLE_GUID u",C0D",
     ExpectedNode(0x04, 0x03, 22).Raw(4, SampleGuidBytes)},
    {"VenMedia no data", u"VenMedia", SAMPLE_GUID,
     ExpectedNode(0x04, 0x03, 20).Raw(4, SampleGuidBytes)},
    {"Media", u"Media", SAMPLE_GUID, ExpectedNode(0x04, 0x05, 20).Raw(4, SampleGuidBytes)},
    {"Media bad GUID", u"Media", u"12345678-9ABC-DEF0-1122-33445566778",
     ExpectedNode(0x04, 0x05, 20)},
    {"Fv", u"Fv", SAMPLE_GUID, ExpectedNode(0x04, 0x07, 20).Raw(4, SampleGuidBytes)},
    {"Fv bad GUID", u"Fv", u"bad", ExpectedNode(0x04, 0x07, 20)},
    {"FvFile", u"FvFile", SAMPLE_GUID, ExpectedNode(0x04, 0x06, 20).Raw(4, SampleGuidBytes)},
    {"Offset", u"Offset", u"0x200,0x3FF",
     ExpectedNode(0x04, 0x08, 24).U64(8, 0x200).U64(16, 0x3FF)},
    {"RamDisk", u"RamDisk", u"0x1000,0x1FFF,2," SAMPLE_GUID,
     RamDisk(0x1000, 0x1FFF, 2).Raw(20, SampleGuidBytes)},
    {"RamDisk bad type GUID", u"RamDisk", u"0x1000,0x1FFF,2,notaguid", RamDisk(0x1000, 0x1FFF, 2)},
    {"RamDisk unaligned addresses", u"RamDisk", u"0x1122334455667788,0x99AABBCCDDEEFF00,0x10002",
     RamDisk(0x1122334455667788, 0x99AABBCCDDEEFF00, 2)},
    {"VirtualDisk", u"VirtualDisk", u"0x1000,0x1FFF,2",
     RamDisk(0x1000, 0x1FFF, 2).Raw(20, VirtualDiskGuid)},
    {"VirtualCD", u"VirtualCD", u"0x1000,0x1FFF,2",
     RamDisk(0x1000, 0x1FFF, 2).Raw(20, VirtualCdGuid)},
    {"VirtualCD fourth parameter not read", u"VirtualCD", u"0x1000,0x1FFF,2," SAMPLE_GUID,
     RamDisk(0x1000, 0x1FFF, 2).Raw(20, VirtualCdGuid)},
    {"PersistentVirtualDisk", u"PersistentVirtualDisk", u"1,2,3",
     RamDisk(1, 2, 3).Raw(20, PersistentVirtualDiskGuid)},
    {"PersistentVirtualCD", u"PersistentVirtualCD", u"",
     RamDisk(0, 0, 0).Raw(20, PersistentVirtualCdGuid)},
};

// The BBS words give the device types 1 to 6 in the order Floppy, HD, CDROM, PCMCIA, USB, Network.
// Case counts: Usb is tried as a number and gives 0. Description characters keep their low byte,
// so U+263A becomes 0x3A, and spaces are kept. For Sata an empty or absent multiplier port means
// 0xFFFF, but a single space is not empty and reads as the number 0.
const ParseCase BbsSataCases[] = {
    {"BBS Network", u"BBS", u"Network,PXE,0x1", Bbs(12, 6, 1).Text(8, "PXE")},
    {"BBS number and empty description", u"BBS", u"0x80,,0", Bbs(9, 0x80, 0)},
    {"BBS characters narrowed", u"BBS", u"HD,\u00E9\u263A,0", Bbs(11, 2, 0).Raw(8, {0xE9, 0x3A})},
    {"BBS Floppy", u"BBS", u"Floppy,A,2", Bbs(10, 1, 2).Text(8, "A")},
    {"BBS CDROM", u"BBS", u"CDROM,,", Bbs(9, 3, 0)},
    {"BBS PCMCIA", u"BBS", u"PCMCIA,", Bbs(9, 4, 0)},
    {"BBS USB", u"BBS", u"USB,Stick,0xFFFF", Bbs(14, 5, 0xFFFF).Text(8, "Stick")},
    {"BBS word case matters", u"BBS", u"Usb,x,0", Bbs(10, 0, 0).Text(8, "x")},
    {"BBS number low 16 bits", u"BBS", u"0x10006,,0x10001", Bbs(9, 6, 1)},
    {"BBS description keeps spaces", u"BBS", u"Network, a b ,1", Bbs(14, 6, 1).Text(8, " a b ")},
    {"BBS no parameters", u"BBS", u"", Bbs(9, 0, 0)},
    {"Sata empty multiplier port", u"Sata", u"1,,3", Sata(1, 0xFFFF, 3)},
    {"Sata multiplier port 0", u"Sata", u"1,0,3", Sata(1, 0, 3)},
    {"Sata blank multiplier port", u"Sata", u"1, ,3", Sata(1, 0, 3)},
    {"Sata no parameters", u"Sata", u"", Sata(0, 0xFFFF, 0)},
    {"Sata low 16 bits", u"Sata", u"0x10001,0x1FFFF,0x20002,9", Sata(1, 0xFFFF, 2)},
};

// Media and BBS/SATA rows run as separate suites, so a failure names its group and either can be
// filtered alone.
class MediaParser : public FirmwareTestWithParam<ParseCase> {};
class BbsSataParser : public FirmwareTestWithParam<ParseCase> {};

// The row carries keyword, parameter text and expected node, so a new keyword case needs only a
// table entry and no new test body.
TEST_P(MediaParser, BuildsExactNode) {
  CheckParseCase(GetParam());
}
TEST_P(BbsSataParser, BuildsExactNode) {
  CheckParseCase(GetParam());
}

// The unnamed namespace lets this name also exist in the hardware and ACPI tests without a clash
// at link time.
auto NameOf = [](const ::testing::TestParamInfo<ParseCase> &Info) {
  return CaseName(Info.param.Name);
};

// Both instantiations can use the prefix Keywords because the suite name is part of the full test
// name.
INSTANTIATE_TEST_SUITE_P(Keywords, MediaParser, ::testing::ValuesIn(MediaCases), NameOf);
INSTANTIATE_TEST_SUITE_P(Keywords, BbsSataParser, ::testing::ValuesIn(BbsSataCases), NameOf);

} // namespace
