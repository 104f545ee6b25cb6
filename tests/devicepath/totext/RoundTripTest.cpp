// SPDX-License-Identifier: MIT
// Hardware, ACPI, vendor, media and BBS nodes rendered with DisplayOnly clear
// and parsed back through the keyword table give the same bytes.
//
// Not inverse, and so left out: DisplayOnly texts; Acpi nodes whose HID is
// not of the PNP form (the hexadecimal HID text is not accepted back); HD
// nodes whose MBRType is not the one their signature type implies (MBRType
// is not rendered); UART flow control with both map bits set (no text) or
// other map bits; the file path and end-of-instance nodes, which have no
// keyword.
#include "tests/support/FirmwareFixture.h"
#include "tests/devicepath/totext/ParseBack.h"
#include "tests/devicepath/totext/RenderCase.h"

#include <string>

namespace {

using namespace nodetest;

// Sends each node of one table through its renderer and then through the parser of the rendered
// keyword, and expects the starting bytes again. The renderer is looked up by the node's first two
// bytes and the parser by the text before the parenthesis, so a case needs matching entries in
// both tables. No expected text is written out here: a field that the text drops shows up as a
// byte difference. The builders below put payloads together in stored field order and fix the
// values that the cases do not vary.
constexpr UINT8 Hw = HARDWARE_DEVICE_PATH;
constexpr UINT8 Acpi = ACPI_DEVICE_PATH;
constexpr UINT8 Msg = MESSAGING_DEVICE_PATH;
constexpr UINT8 Media = MEDIA_DEVICE_PATH;

// Fills the GUID fields where a case needs no particular one. As a RAM disk type it is none of the
// four virtual disk and CD types, so that case takes the general form.
constexpr EFI_GUID SampleGuid = {
    0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};

class RenderParseRoundTripTest : public FirmwareTest {};

struct RoundTripCase {
  const char *Name;
  Bytes Node;
  // Passed to the renderer. There is no matching DisplayOnly field because the loop passes false
  // for every case.
  bool AllowShortcuts;
};

// The three numbers come first in the node and the three strings after them, both in the order
// hid, uid, cid. A HID of the PNP form has 0x41D0 in its low half and the product number in its
// high half: 0x0A0341D0 is PNP0A03.
Bytes AcpiEx(UINT32 Hid, UINT32 Uid, UINT32 Cid, std::string_view HidStr, std::string_view UidStr,
             std::string_view CidStr) {
  return Node(Acpi, ACPI_EXTENDED_DP,
              {U32(Hid), U32(Uid), U32(Cid), Ascii(HidStr), Ascii(UidStr), Ascii(CidStr)});
}

// Start and size are fixed. Signature has to be 16 bytes long whatever its type, since the two
// type bytes follow it directly; a shorter one would shift them.
Bytes HardDrive(UINT32 Number, const Bytes &Signature, UINT8 MbrType, UINT8 SignatureType) {
  return Node(Media, MEDIA_HARDDRIVE_DP,
              {U32(Number), U64(0x800), U64(0x100000), Signature, U8(MbrType), U8(SignatureType)});
}

// A vendor messaging node whose GUID marks it as SAS, with 24 bytes of fields after the GUID.
// Reserved is a parameter because the text has to carry it: the case with 0x9 comes back equal
// only if the value was rendered and parsed.
Bytes Sas(UINT16 Topology, UINT32 Reserved) {
  return Node(Msg, MSG_VENDOR_DP,
              {GuidBytes(DEVICE_PATH_MESSAGING_SAS), U32(Reserved), U64(0x5000C500AABBCCDD),
               U64(0x2), U16(Topology), U16(0x7)});
}

// Both ends of the range need more than 32 bits, so a renderer or parser that cut them to 32 would
// not give the bytes back. Type decides which disk keyword is expected to be used.
Bytes RamDisk(const EFI_GUID &Type) {
  return Node(Media, MEDIA_RAM_DISK_DP,
              {U64(0x100000000), U64(0x1FFFFFFFF), GuidBytes(Type), U16(3)});
}

// Four value bytes and twelve zeros fill the 16-byte signature field. The parser has to produce
// the same zeros, as the whole field is compared.
Bytes MbrSignature(UINT32 Value) {
  Bytes Out = U32(Value);
  Out.resize(16, 0);
  return Out;
}

TEST_F(RenderParseRoundTripTest, SameBytesBack) {
  // The UTF8 GUID appears with shortcuts off and on, so both of its texts must parse to one node.
  // Partition number 0xDD7F4AEC lies above 0x7FFFFFFF and would turn negative if handled as a
  // signed 32-bit value.
  const RoundTripCase Cases[] = {
      {"pci", Node(Hw, HW_PCI_DP, {U8(0x2), U8(0x1F)}), false},
      {"pc card", Node(Hw, HW_PCCARD_DP, {U8(0x7)}), false},
      {"memory mapped", Node(Hw, HW_MEMMAP_DP, {U32(0xB), U64(0x100000000), U64(0x1FFFFFFFF)}),
       false},
      {"vendor hardware, no data", Node(Hw, HW_VENDOR_DP, {GuidBytes(SampleGuid)}), false},
      {"vendor hardware, data", Node(Hw, HW_VENDOR_DP, {GuidBytes(SampleGuid), {0xAB, 0x01, 0x00}}),
       false},
      {"controller", Node(Hw, HW_CONTROLLER_DP, {U32(0x12345678)}), false},
      {"bmc", Node(Hw, HW_BMC_DP, {U8(0x2), U64(0xFED00000)}), false},
      {"pci root", Node(Acpi, ACPI_DP, {U32(0x0A0341D0), U32(0x1)}), false},
      {"pcie root", Node(Acpi, ACPI_DP, {U32(0x0A0841D0), U32(0x0)}), false},
      {"floppy", Node(Acpi, ACPI_DP, {U32(0x060441D0), U32(0x2)}), false},
      {"keyboard", Node(Acpi, ACPI_DP, {U32(0x030141D0), U32(0x0)}), false},
      {"serial", Node(Acpi, ACPI_DP, {U32(0x050141D0), U32(0x1)}), false},
      {"parallel port", Node(Acpi, ACPI_DP, {U32(0x040141D0), U32(0x0)}), false},
      {"other pnp", Node(Acpi, ACPI_DP, {U32(0x0B0041D0), U32(0x3)}), false},
      {"acpi extended", AcpiEx(0x0A0541D0, 0x10, 0x12340443, "HIDX", "U", "CIDY"), false},
      {"acpi extended, empty strings", AcpiEx(0x0A0541D0, 0x1, 0, "", "", ""), false},
      {"acpi expanded", AcpiEx(0x0A0341D0, 0, 0, "", "A1", ""), false},
      {"acpi expanded with cid", AcpiEx(0x0A0841D0, 0, 0x0A0341D0, "", "A1", ""), false},
      {"acpi address, one", Node(Acpi, ACPI_ADR_DP, {U32(0x80010100)}), false},
      {"acpi address, three", Node(Acpi, ACPI_ADR_DP, {U32(0x1), U32(0x2), U32(0x3)}), false},
      {"vendor messaging", Node(Msg, MSG_VENDOR_DP, {GuidBytes(SampleGuid), {0x01}}), false},
      {"vendor messaging, known guid without shortcuts",
       Node(Msg, MSG_VENDOR_DP, {GuidBytes(EFI_VT_UTF8_GUID)}), false},
      {"pc ansi", Node(Msg, MSG_VENDOR_DP, {GuidBytes(EFI_PC_ANSI_GUID)}), true},
      {"vt100", Node(Msg, MSG_VENDOR_DP, {GuidBytes(EFI_VT_100_GUID)}), true},
      {"vt100 plus", Node(Msg, MSG_VENDOR_DP, {GuidBytes(EFI_VT_100_PLUS_GUID)}), true},
      {"utf8", Node(Msg, MSG_VENDOR_DP, {GuidBytes(EFI_VT_UTF8_GUID)}), true},
      {"debug port", Node(Msg, MSG_VENDOR_DP, {GuidBytes(EFI_DEBUGPORT_PROTOCOL_GUID)}), true},
      {"uart flow control, none",
       Node(Msg, MSG_VENDOR_DP, {GuidBytes(DEVICE_PATH_MESSAGING_UART_FLOW_CONTROL), U32(0)}),
       true},
      {"uart flow control, xon/xoff",
       Node(Msg, MSG_VENDOR_DP, {GuidBytes(DEVICE_PATH_MESSAGING_UART_FLOW_CONTROL), U32(2)}),
       true},
      {"sas, no topology", Sas(0x0000, 0x0), true},
      {"sas, sata drive bay", Sas(0x0112, 0x9), true},
      {"sas, external expanded bay zero", Sas(0x0061, 0x0), true},
      {"sas, topology as a number", Sas(0x0083, 0x0), true},
      {"vendor media", Node(Media, MEDIA_VENDOR_DP, {GuidBytes(SampleGuid), {0xFF, 0x00}}), false},
      {"hard drive, mbr", HardDrive(1, MbrSignature(0x12AB34CD), 1, 1), false},
      {"hard drive, gpt", HardDrive(2, GuidBytes(SampleGuid), 2, 2), false},
      {"hard drive, no signature", HardDrive(3, Repeat(0, 16), 0, 0), false},
      {"hard drive, partition number with bit 31 set",
       HardDrive(0xDD7F4AEC, GuidBytes(SampleGuid), 2, 2), false},
      {"cdrom", Node(Media, MEDIA_CDROM_DP, {U32(0x1), U64(0x10), U64(0x20)}), false},
      {"media protocol", Node(Media, MEDIA_PROTOCOL_DP, {GuidBytes(SampleGuid)}), false},
      {"firmware file", Node(Media, MEDIA_PIWG_FW_FILE_DP, {GuidBytes(SampleGuid)}), false},
      {"firmware volume", Node(Media, MEDIA_PIWG_FW_VOL_DP, {GuidBytes(SampleGuid)}), false},
      {"offset", Node(Media, MEDIA_RELATIVE_OFFSET_RANGE_DP, {U32(0), U64(0x1), U64(0xFFFF)}),
       false},
      {"virtual disk", RamDisk(EFI_VIRTUAL_DISK_GUID), false},
      {"virtual cd", RamDisk(EFI_VIRTUAL_CD_GUID), false},
      {"persistent virtual disk", RamDisk(EFI_PERSISTENT_VIRTUAL_DISK_GUID), false},
      {"persistent virtual cd", RamDisk(EFI_PERSISTENT_VIRTUAL_CD_GUID), false},
      {"ram disk", RamDisk(SampleGuid), false},
      {"bbs word", Node(BBS_DEVICE_PATH, BBS_BBS_DP, {U16(2), U16(0x100), Ascii("Disk 0")}), false},
      {"bbs number", Node(BBS_DEVICE_PATH, BBS_BBS_DP, {U16(0x80), U16(0), Ascii("X")}), false},
  };
  for (const RoundTripCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const NodeRenderer Renderer = FindRenderer(Case.Node[0], Case.Node[1]);
    // Ends the whole test, not just this case, because the next step would call through the null
    // pointer.
    ASSERT_NE(Renderer, nullptr);
    const std::string Text = RenderWith(Renderer, Case.Node, false, Case.AllowShortcuts);
    // The text joins the case name in the trace until the end of this pass, so a parse failure
    // shows what was parsed.
    SCOPED_TRACE(Text);
    // A text that does not parse gives empty bytes on top of its own recorded failure. The
    // comparison includes the node header, so a wrong length from the parser fails too.
    EXPECT_EQ(ParseNodeText(Text), Case.Node);
  }
}

} // namespace
