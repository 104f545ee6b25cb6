// SPDX-License-Identifier: MIT
// Vendor nodes of the three types to text, with and without the keywords of
// the known messaging vendor GUIDs.
#include "tests/support/FirmwareFixture.h"
#include "tests/devicepath/totext/RenderCase.h"

namespace {

using namespace nodetest;

// Builds vendor nodes as raw bytes, renders them, and compares the text with fixed strings. The
// tests that go through CheckRenderCases put a name, a node, two flags and the expected text in
// each row; the second flag turns the shortcuts on. One test calls RenderVendorNode directly, for
// a node type outside the three. The later tests cover messaging GUIDs whose shortcut text
// replaces the plain VenMsg form, two of which also decode the data after the GUID.
constexpr UINT8 Hw = HARDWARE_DEVICE_PATH;
constexpr UINT8 Msg = MESSAGING_DEVICE_PATH;
constexpr UINT8 Media = MEDIA_DEVICE_PATH;

// No keyword belongs to this GUID in the messaging row, so it prints in full even with shortcuts
// on.
constexpr EFI_GUID SampleGuid = {
    0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};
// A macro rather than a constant, so the preprocessor can join it to the string literals around
// it.
#define SAMPLE_GUID_TEXT "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"

class VendorRenderTest : public FirmwareTest {};

TEST_F(VendorRenderTest, GuidAndData) {
  // Data follows the GUID after a comma, two upper-case hex digits a byte in stored order: AB 01
  // gives "AB01". A length of 18 is 2 less than the 20 bytes of header and GUID, so an unsigned 18
  // - 20 would become a huge count.
  const RenderCase Cases[] = {
      {"hardware, no data", Node(Hw, HW_VENDOR_DP, {GuidBytes(SampleGuid)}), false, false,
       "VenHw(" SAMPLE_GUID_TEXT ")"},
      {"hardware, two data bytes", Node(Hw, HW_VENDOR_DP, {GuidBytes(SampleGuid), {0xAB, 0x01}}),
       false, false, "VenHw(" SAMPLE_GUID_TEXT ",AB01)"},
      {"hardware ignores shortcuts", Node(Hw, HW_VENDOR_DP, {GuidBytes(EFI_VT_UTF8_GUID)}), true,
       true, "VenHw(AD15A0D6-8BEC-4ACF-A073-D01DE77E2D88)"},
      {"messaging, unknown guid", Node(Msg, MSG_VENDOR_DP, {GuidBytes(SampleGuid), {0x00, 0xFF}}),
       false, true, "VenMsg(" SAMPLE_GUID_TEXT ",00FF)"},
      {"media", Node(Media, MEDIA_VENDOR_DP, {GuidBytes(SampleGuid), {0x0F, 0x10, 0x00}}), false,
       false, "VenMedia(" SAMPLE_GUID_TEXT ",0F1000)"},
      {"media ignores shortcuts", Node(Media, MEDIA_VENDOR_DP, {GuidBytes(EFI_PC_ANSI_GUID)}),
       false, true, "VenMedia(E0C14753-F9BE-11D2-9A0C-0090273FC14D)"},
      // The Length field says 18: no data, and the data count must not wrap.
      {"length below the guid part",
       WithLength(Node(Hw, HW_VENDOR_DP, {GuidBytes(SampleGuid)}), 18), false, false,
       "VenHw(" SAMPLE_GUID_TEXT ")"},
  };
  CheckRenderCases(Cases);
}

TEST_F(VendorRenderTest, OtherTypeWord) {
  // The local Node hides the function of that name, hence the qualified call.
  const Bytes Node = nodetest::Node(BBS_DEVICE_PATH, 0x0A, {GuidBytes(SampleGuid), {0x5A}});
  EXPECT_EQ(RenderWith(RenderVendorNode, Node, false, true), "Ven?(" SAMPLE_GUID_TEXT ",5A)");
}

TEST_F(VendorRenderTest, MessagingKeywords) {
  auto Vendor = [](const EFI_GUID &Guid) { return Node(Msg, MSG_VENDOR_DP, {GuidBytes(Guid)}); };
  // The two utf8 rows differ in the second flag alone, which shows that it decides between keyword
  // and GUID.
  const RenderCase Cases[] = {
      {"pc ansi", Vendor(EFI_PC_ANSI_GUID), false, true, "VenPcAnsi()"},
      {"vt100", Vendor(EFI_VT_100_GUID), false, true, "VenVt100()"},
      {"vt100 plus", Vendor(EFI_VT_100_PLUS_GUID), false, true, "VenVt100Plus()"},
      {"utf8", Vendor(EFI_VT_UTF8_GUID), true, true, "VenUtf8()"},
      {"utf8 without shortcuts", Vendor(EFI_VT_UTF8_GUID), true, false,
       "VenMsg(AD15A0D6-8BEC-4ACF-A073-D01DE77E2D88)"},
      {"debug port", Vendor(EFI_DEBUGPORT_PROTOCOL_GUID), false, true, "DebugPort()"},
      {"debug port without shortcuts", Vendor(EFI_DEBUGPORT_PROTOCOL_GUID), false, false,
       "VenMsg(EBA4E8D2-3858-41EC-A281-2647BA9660D0)"},
  };
  CheckRenderCases(Cases);
}

TEST_F(VendorRenderTest, NearMissGuidsAreNotKeywords) {
  // Each copy changes one bit in one 8-byte half of the GUID: 4D becomes 4C at the end, DF becomes
  // 5F at the start. A comparison of one half alone would take one of them for VT100.
  EFI_GUID LowHalfOnly = EFI_VT_100_GUID;
  LowHalfOnly.Data4[7] ^= 0x01;
  EFI_GUID HighHalfOnly = EFI_VT_100_GUID;
  HighHalfOnly.Data1 ^= 0x80000000;
  const RenderCase Cases[] = {
      {"last byte differs", Node(Msg, MSG_VENDOR_DP, {GuidBytes(LowHalfOnly)}), false, true,
       "VenMsg(DFA66065-B419-11D3-9A2D-0090273FC14C)"},
      {"first byte differs", Node(Msg, MSG_VENDOR_DP, {GuidBytes(HighHalfOnly)}), false, true,
       "VenMsg(5FA66065-B419-11D3-9A2D-0090273FC14D)"},
  };
  CheckRenderCases(Cases);
}

Bytes FlowControl(UINT32 Map) {
  return Node(Msg, MSG_VENDOR_DP, {GuidBytes(DEVICE_PATH_MESSAGING_UART_FLOW_CONTROL), U32(Map)});
}

TEST_F(VendorRenderTest, UartFlowControl) {
  // 0xFFFFFFF5 & 3 is 1, hence Hardware. Without shortcuts the map prints as its little-endian
  // bytes, so 2 reads 02000000.
  const RenderCase Cases[] = {
      {"none", FlowControl(0), false, true, "UartFlowCtrl(None)"},
      {"hardware", FlowControl(1), false, true, "UartFlowCtrl(Hardware)"},
      {"xon/xoff", FlowControl(2), false, true, "UartFlowCtrl(XonXoff)"},
      {"both bits: nothing", FlowControl(3), false, true, ""},
      {"only the two low bits count", FlowControl(0xFFFFFFF5), false, true,
       "UartFlowCtrl(Hardware)"},
      {"without shortcuts", FlowControl(2), false, false,
       "VenMsg(37499A9D-542F-4C89-A026-35DA142094E4,02000000)"},
  };
  CheckRenderCases(Cases);
}

// The reserved word comes first in the node but last in the text.
Bytes Sas(UINT64 Address, UINT64 Lun, UINT16 Topology, UINT16 Port, UINT32 Reserved) {
  return Node(Msg, MSG_VENDOR_DP,
              {GuidBytes(DEVICE_PATH_MESSAGING_SAS), U32(Reserved), U64(Address), U64(Lun),
               U16(Topology), U16(Port)});
}

TEST_F(VendorRenderTest, SasTopologyText) {
  // A low nibble of 1 or 2 lets bits 4, 5 and 6 choose SATA, External and Expanded. With 2 the bay
  // is the high byte plus one: 0x0112 gives 0x2 and 0xFF72 gives 0x100.
  const RenderCase Cases[] = {
      {"no topology", Sas(0x5000C500AABBCCDD, 0, 0x0000, 1, 0), false, true,
       "SAS(0x5000C500AABBCCDD,0x0,0x1,NoTopology,0,0,0,0x0)"},
      {"no topology despite attribute bits", Sas(0x1, 0x2, 0x0070, 0, 0), false, true,
       "SAS(0x1,0x2,0x0,NoTopology,0,0,0,0x0)"},
      {"sata, drive bay from high byte", Sas(0x1, 0x0, 0x0112, 0x3, 0x0), false, true,
       "SAS(0x1,0x0,0x3,SATA,Internal,Direct,0x2,0x0)"},
      {"sas, bay zero", Sas(0x1, 0x0, 0x0001, 0x0, 0x0), false, true,
       "SAS(0x1,0x0,0x0,SAS,Internal,Direct,0,0x0)"},
      {"external expanded", Sas(0x1, 0x0, 0xFF72, 0x0, 0x0), false, true,
       "SAS(0x1,0x0,0x0,SATA,External,Expanded,0x100,0x0)"},
      {"info above two is a number", Sas(0x1, 0x0, 0x0003, 0x0, 0x0), false, true,
       "SAS(0x1,0x0,0x0,0x3,0,0,0,0x0)"},
      {"bit seven is a number", Sas(0x1, 0x0, 0x0081, 0x0, 0x0), false, true,
       "SAS(0x1,0x0,0x0,0x81,0,0,0,0x0)"},
      {"reserved printed last", Sas(0xFFFFFFFFFFFFFFFF, 0x10, 0x0000, 0xFFFF, 0xDEADBEEF), false,
       true, "SAS(0xFFFFFFFFFFFFFFFF,0x10,0xFFFF,NoTopology,0,0,0,0xDEADBEEF)"},
      {"without shortcuts", Sas(0x1, 0x0, 0x0001, 0x2, 0x0), false, false,
       "VenMsg(D487DDB4-008B-11D9-AFDC-001083FFCA4D,"
       "000000000100000000000000000000000000000001000200)"},
  };
  CheckRenderCases(Cases);
}

} // namespace
