// SPDX-License-Identifier: MIT
// Messaging nodes rendered with both flags clear and parsed back by the
// parser their keyword names give the same bytes.
//
// Not inverse, and so left out: the DisplayOnly forms; fields the text does
// not carry (IPv4 and IPv6 ports, MAC bytes past the sixth for IfType 0 and
// 1, DNS entry bytes past the fourth of an IPv4 entry, iSCSI LoginOption bits
// without a word, Wi-Fi bytes after the first zero); the shorter IPv4 and
// IPv6 layouts, which parse back at full length; values that render as a
// word standing for several (Ata channel or drive other than 0 and 1, UART
// DEFAULT and x, IPv6 origins above 2, iSCSI protocols other than 0 and 1,
// SasEx topology bits 4 to 6 without topology information); and UsbWwid
// serial numbers that hold a NUL or a comma.
#include "tests/support/FirmwareFixture.h"
#include "tests/devicepath/totext/MessagingCases.h"
#include "tests/devicepath/totext/ParseBack.h"

namespace {

using namespace msgtest;

// Builds messaging nodes byte by byte, renders each to text and requires the parser to rebuild the
// same bytes, header and Length included. The tests fill tables of named cases, with small
// builders for the kinds that have many variants, and pass them to CheckRoundTrips, which finds
// the renderer from the node's first two bytes. No expected text is stored: what is pinned is that
// renderer and parser agree, not how the text looks.
class MessagingRoundTripTest : public FirmwareTest {};

// Node is both the input and the expected result, so a byte the text does not carry must already
// hold the value the parser fills in.
struct RoundTripCase {
  const char *Name;
  Bytes Node;
};

// A failed ASSERT returns from here and skips the rest of the table, while a byte mismatch is
// recorded and the loop goes on.
void CheckRoundTrips(const RoundTripCase *Cases, std::size_t Count) {
  for (std::size_t I = 0; I < Count; ++I) {
    const RoundTripCase &Case = Cases[I];
    SCOPED_TRACE(Case.Name);
    const NodeRenderer Renderer = FindRenderer(Case.Node[0], Case.Node[1]);
    ASSERT_NE(Renderer, nullptr);
    const std::string Text = RenderWith(Renderer, Case.Node, false, false);
    SCOPED_TRACE(Text);
    // Narrow spells a unit outside printable ASCII as six characters; the parser would read those
    // instead of the unit, so such a case stops here.
    ASSERT_EQ(Text.find("\\u"), std::string::npos) << "round trips use ASCII texts";
    EXPECT_EQ(ParseNodeText(Text), Case.Node);
  }
}

template <std::size_t N>
void CheckRoundTrips(const RoundTripCase (&Cases)[N]) {
  CheckRoundTrips(Cases, N);
}

// Most significant byte first, the reverse of U64: Be64(0x0100) ends in 01 00, while U64(0x0100)
// starts with 00 01.
Bytes Be64(UINT64 Value) {
  Bytes Out(8);
  WriteBigEndian64(Out.data(), Value);
  return Out;
}

Bytes SasEx(UINT16 Topology) {
  return Node(Msg, MSG_SASEX_DP, {Be64(0x5000C50012345678), Be64(0x1), U16(Topology), U16(2)});
}

TEST_F(MessagingRoundTripTest, StorageAndBuses) {
  // All-ones fields and 64-bit values with the top bit set, such as 0xFEDCBA9876543210, come back
  // changed if either direction cuts a field short or treats it as signed. The two fibre kinds
  // store the same number in opposite byte orders, so a swapped order shows too.
  const RoundTripCase Cases[] = {
      {"ata", Node(Msg, MSG_ATAPI_DP, {U8(1), U8(0), U16(3)})},
      {"ata primary slave", Node(Msg, MSG_ATAPI_DP, {U8(0), U8(1), U16(0xFFFF)})},
      {"scsi", Node(Msg, MSG_SCSI_DP, {U16(0x1234), U16(0xFFFF)})},
      {"fibre", Node(Msg, MSG_FIBRECHANNEL_DP, {U32(0), U64(0x1122334455667788), U64(0xA)})},
      {"fibre ex",
       Node(Msg, MSG_FIBRECHANNELEX_DP, {U32(0), Be64(0x1122334455667788), Be64(0x0100)})},
      {"1394", Node(Msg, MSG_1394_DP, {U32(0), U64(0xFEDCBA9876543210)})},
      {"i2o", Node(Msg, MSG_I2O_DP, {U32(0xDEADBEEF)})},
      {"infiniband", Node(Msg, MSG_INFINIBAND_DP,
                          {U32(1), GuidBytes(EfiGlobalVariableGuid), U64(2), U64(0x123456789),
                           U64(0xFFFFFFFFFFFFFFFF)})},
      {"unit", Node(Msg, MSG_DEVICE_LOGICAL_UNIT_DP, {U8(0x7)})},
      {"sata", Node(Msg, MSG_SATA_DP, {U16(1), U16(0xFFFF), U16(0)})},
      {"nvme", Node(Msg, MSG_NVME_NAMESPACE_DP, {U32(1), Bytes{1, 2, 3, 4, 5, 6, 7, 0xF8}})},
      {"ufs", Node(Msg, MSG_UFS_DP, {U8(3), U8(0xFF)})},
      {"sd", Node(Msg, MSG_SD_DP, {U8(2)})},
      {"emmc", Node(Msg, MSG_EMMC_DP, {U8(0xFF)})},
      {"sas ex, no topology", SasEx(0x0000)},
      {"sas ex, plain number", SasEx(0x0003)},
      {"sas ex, undefined bit", SasEx(0x0281)},
      {"sas ex, sata internal direct bay 0", SasEx(0x0011)},
      {"sas ex, sas external expanded bay 3", SasEx(0x0262)},
      {"sas ex, largest bay", SasEx(0xFF72)},
  };
  CheckRoundTrips(Cases);
}

Bytes UsbClass(UINT8 Class, UINT8 SubClass, UINT8 Protocol) {
  return Node(Msg, MSG_USB_CLASS_DP,
              {U16(0x1234), U16(0x5678), U8(Class), U8(SubClass), U8(Protocol)});
}

TEST_F(MessagingRoundTripTest, Usb) {
  // Three CHAR16 units without a closing NUL. Wide would append one, and the node's Length would
  // make it part of the serial number.
  const Bytes SerialAbc = {'A', 0, 'B', 0, 'C', 0};
  // Class 0xFE is split further by subclass: 1, 2 and 3 have their own cases, and 4 checks that
  // another subclass still keeps all three numbers.
  const RoundTripCase Cases[] = {
      {"usb", Node(Msg, MSG_USB_DP, {U8(1), U8(2)})},
      {"usb wwid", Node(Msg, MSG_USB_WWID_DP, {U16(1), U16(0x1234), U16(0x5678), SerialAbc})},
      {"usb wwid, empty serial", Node(Msg, MSG_USB_WWID_DP, {U16(0), U16(0xFFFF), U16(0)})},
      {"audio", UsbClass(0x01, 1, 2)},
      {"cdc control", UsbClass(0x02, 1, 2)},
      {"hid", UsbClass(0x03, 1, 2)},
      {"image", UsbClass(0x06, 1, 2)},
      {"printer", UsbClass(0x07, 1, 2)},
      {"mass storage", UsbClass(0x08, 6, 0x50)},
      {"hub", UsbClass(0x09, 0, 0)},
      {"cdc data", UsbClass(0x0A, 1, 2)},
      {"smart card", UsbClass(0x0B, 1, 2)},
      {"video", UsbClass(0x0E, 1, 2)},
      {"diagnostic", UsbClass(0xDC, 1, 2)},
      {"wireless", UsbClass(0xE0, 1, 2)},
      {"firmware update", UsbClass(0xFE, 1, 7)},
      {"irda bridge", UsbClass(0xFE, 2, 0xFF)},
      {"test and measurement", UsbClass(0xFE, 3, 0)},
      {"application class, other subclass", UsbClass(0xFE, 4, 1)},
      {"class without a keyword", UsbClass(0x05, 1, 2)},
      {"everything all ones",
       Node(Msg, MSG_USB_CLASS_DP, {U16(0xFFFF), U16(0xFFFF), Repeat(0xFF, 3)})},
  };
  CheckRoundTrips(Cases);
}

// Bytes past Used, at most 32, stay zero. Types 0 and 1 show six bytes, so their cases pass 6 and
// the parser must supply 26 zeros; type 6 shows all 32, A0 to BF.
Bytes Mac(UINT8 IfType, std::size_t Used) {
  Bytes Address(32, 0);
  for (std::size_t I = 0; I < Used; ++I)
    Address[I] = static_cast<UINT8>(0xA0 + I);
  return Node(Msg, MSG_MAC_ADDR_DP, {Address, U8(IfType)});
}

const Bytes LinkLocal1 = {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
const Bytes Doc2 = {0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD, 0x00, 0x02};

// The local address comes first in the node, the remote one second. Ports are zero to match what
// parsing gives back. Gateway and Mask must be four bytes each, which makes the full length of 27.
Bytes Ipv4(UINT16 Protocol, UINT8 Static, const Bytes &Gateway, const Bytes &Mask) {
  return Node(Msg, MSG_IPv4_DP,
              {Bytes{192, 168, 0, 2}, Bytes{192, 168, 0, 1}, U16(0), U16(0), U16(Protocol),
               U8(Static), Gateway, Mask});
}

Bytes Ipv6(UINT16 Protocol, UINT8 Origin, UINT8 Prefix, const Bytes &Gateway) {
  return Node(Msg, MSG_IPv6_DP,
              {Doc2, LinkLocal1, U16(0), U16(0), U16(Protocol), U8(Origin), U8(Prefix), Gateway});
}

// Callers keep BaudRate and DataBits non-zero, because zero renders as DEFAULT and need not parse
// back to zero.
Bytes Uart(UINT64 BaudRate, UINT8 DataBits, UINT8 Parity, UINT8 StopBits) {
  return Node(Msg, MSG_UART_DP, {U32(0), U64(BaudRate), U8(DataBits), U8(Parity), U8(StopBits)});
}

// The options passed use only bits that have a word: 0x080A is 0x0002 and 0x0008 for the digests
// plus 0x0800 for no authentication. The name's closing zero byte is not in the text, so the
// parser must add it.
Bytes Iscsi(UINT16 Protocol, UINT16 LoginOption) {
  return Node(Msg, MSG_ISCSI_DP,
              {U16(Protocol), U16(LoginOption), Be64(0x1234), U16(0x1), Ascii("iqn.2024-01.x:t")});
}

TEST_F(MessagingRoundTripTest, NetworkSerialAndWireless) {
  Bytes Ssid32(32);
  for (std::size_t I = 0; I < Ssid32.size(); ++I)
    Ssid32[I] = static_cast<UINT8>('a' + I % 26);
  const Bytes Zero4 = {0, 0, 0, 0};
  // The empty URI is a bare four-byte header, while the empty Wi-Fi name still has its 32 zero
  // bytes: a URI node's size follows its text, a Wi-Fi node's does not.
  const RoundTripCase Cases[] = {
      {"mac, ethernet", Mac(1, 6)},
      {"mac, type 0", Mac(0, 6)},
      {"mac, 32 bytes", Mac(6, 32)},
      {"ipv4, static tcp with gateway", Ipv4(6, 1, {192, 168, 0, 254}, {255, 255, 255, 0})},
      {"ipv4, dhcp udp", Ipv4(17, 0, Zero4, Zero4)},
      {"ipv4, other protocol", Ipv4(0x2F, 0, {10, 0, 0, 1}, {255, 0, 0, 0})},
      {"ipv6, static with prefix and gateway", Ipv6(6, 0, 0x40, LinkLocal1)},
      {"ipv6, stateless", Ipv6(17, 1, 0, Bytes(16, 0))},
      {"ipv6, stateful", Ipv6(0x3A, 2, 0x80, Doc2)},
      {"uart", Uart(115200, 8, 1, 1)},
      {"uart, even, one and a half", Uart(9600, 7, 2, 2)},
      {"uart, odd, two", Uart(0x100000000, 5, 3, 3)},
      {"uart, baud rate with bit 63 set", Uart(0x8000000000000000, 8, 1, 1)},
      {"uart, largest baud rate", Uart(~0ULL, 8, 1, 1)},
      {"uart, mark, default stop bits", Uart(300, 6, 4, 0)},
      {"uart, space, default parity", Uart(300, 6, 5, 1)},
      {"uart, default parity", Uart(300, 6, 0, 1)},
      {"iscsi, both digests, no authentication", Iscsi(0, 0x080A)},
      {"iscsi, one-way chap", Iscsi(0, 0x1000)},
      {"iscsi, bidirectional chap, reserved protocol", Iscsi(1, 0x0000)},
      {"vlan", Node(Msg, MSG_VLAN_DP, {U16(4094)})},
      {"dns, ipv4", Node(Msg, MSG_DNS_DP, {U8(0), Ip4Entry(10, 0, 0, 1), Ip4Entry(10, 0, 0, 2)})},
      {"dns, ipv6", Node(Msg, MSG_DNS_DP, {U8(1), LinkLocal1, Doc2})},
      {"uri", Node(Msg, MSG_URI_DP, {Ascii("http://192.168.0.1/boot.efi", false)})},
      {"uri, empty", Node(Msg, MSG_URI_DP, {})},
      {"bluetooth", Node(Msg, MSG_BLUETOOTH_DP, {Bytes{0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC}})},
      {"bluetooth le", Node(Msg, MSG_BLUETOOTH_LE_DP, {Bytes{1, 2, 3, 4, 5, 6}, U8(1)})},
      {"wi-fi", Node(Msg, MSG_WIFI_DP, {Ascii("HomeNet"), Repeat(0, 24)})},
      {"wi-fi, 32 characters", Node(Msg, MSG_WIFI_DP, {Ssid32})},
      {"wi-fi, empty", Node(Msg, MSG_WIFI_DP, {Repeat(0, 32)})},
  };
  CheckRoundTrips(Cases);
}

} // namespace
