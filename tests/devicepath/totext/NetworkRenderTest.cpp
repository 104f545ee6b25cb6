// SPDX-License-Identifier: MIT
// Network, serial and wireless messaging nodes to text: MAC, IPv4, IPv6,
// UART, iSCSI, VLAN, DNS, URI with its temporary copy, Bluetooth, Wi-Fi and
// Bluetooth LE.
#include "tests/devicepath/totext/MessagingCases.h"
#include "tests/support/FirmwareFixture.h"

namespace {

using namespace msgtest;

// Pins the exact text of each node form, including nodes whose Length disagrees with the bytes
// behind it. Builders lay out the fields in order, and WithLength then rewrites only the Length,
// so a table can try short, odd and excessive ones. The tables go to CheckMessagingCases, which
// repeats each case with the ignored flags flipped. The last two tests call RenderUri directly,
// because they need many sizes, an allocation count and a failing allocation.
class NetworkRenderTest : public FirmwareTest {};

Bytes Ip4(UINT8 A, UINT8 B, UINT8 C, UINT8 D) {
  return {A, B, C, D};
}

const Bytes LinkLocal1 = {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
const Bytes Doc2 = {0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD, 0x00, 0x02};
const Bytes Gateway6 = {0xFE, 0x80, 0,    0,    0,    0,    0,    0,
                        0x02, 0x11, 0x22, 0xFF, 0xFE, 0x33, 0x44, 0x55};
// Eight groups of four uppercase digits, with leading zeros kept and runs of zero groups written
// out: 0x0D 0xB8 reads 0DB8, and no double colon appears.
const std::string LinkLocal1Text = "FE80:0000:0000:0000:0000:0000:0000:0001";
const std::string Doc2Text = "2001:0DB8:0000:0000:0000:0000:ABCD:0002";
const std::string Gateway6Text = "FE80:0000:0000:0000:0211:22FF:FE33:4455";

// Pads a short address with zeros to the field's 32 bytes, so that IfType lands at offset 36; a
// longer address would be cut.
Bytes MacNode(const Bytes &Address, UINT8 IfType) {
  Bytes Field = Address;
  Field.resize(32, 0);
  return Node(Msg, MSG_MAC_ADDR_DP, {Field, U8(IfType)});
}

// Types 0 and 1 show six bytes; the others tried, 6 and 0xFF, show all 32. Full has a different
// value in each byte, 10 to 2F, so a wrong width or a shifted start is visible.
TEST_F(NetworkRenderTest, MacAddressWidthByInterfaceType) {
  Bytes Full(32);
  for (std::size_t I = 0; I < Full.size(); ++I)
    Full[I] = static_cast<UINT8>(0x10 + I);
  const std::string FullText = "101112131415161718191A1B1C1D1E1F202122232425262728292A2B2C2D2E2F";
  const RenderCase Cases[] = {
      {"ethernet, type 1", MacNode(Full, 1), false, false, "MAC(101112131415,0x1)"},
      {"type 0 also six bytes", MacNode(Full, 0), false, false, "MAC(101112131415,0x0)"},
      {"type 6, all 32 bytes", MacNode(Full, 6), false, false, "MAC(" + FullText + ",0x6)"},
      {"type 0xFF, all 32 bytes", MacNode(Full, 0xFF), false, false, "MAC(" + FullText + ",0xFF)"},
      {"zero bytes keep two digits", MacNode({0x00, 0x0A, 0, 0, 0, 0x01}, 1), false, false,
       "MAC(000A00000001,0x1)"},
  };
  CheckMessagingCases(Cases);
}

// The full node has 27 bytes: header 4, two addresses 8, three 16-bit fields 6, static flag 1,
// gateway and mask 8. The short form cuts the stored bytes as well as the Length at 19, just after
// the flag. The ports are non-zero, yet appear in no expected text.
Bytes Ipv4Node(UINT16 Protocol, UINT8 Static, bool WithGatewayAndMask) {
  Bytes N = Node(Msg, MSG_IPv4_DP,
                 {Ip4(192, 168, 0, 2), Ip4(192, 168, 0, 1), U16(68), U16(67), U16(Protocol),
                  U8(Static), Ip4(192, 168, 0, 254), Ip4(255, 255, 255, 0)});
  return WithGatewayAndMask ? N : WithLength(Bytes(N.begin(), N.begin() + 19), 19);
}

TEST_F(NetworkRenderTest, Ipv4FormsByFlagAndLength) {
  // Gateway and mask appear for a Length of exactly 27; 26 and 28 give the short form although the
  // bytes are there. Protocol 6 is TCP and 17 UDP; other numbers are printed as hex without
  // padding, so 0 gives 0x0.
  const RenderCase Cases[] = {
      {"length 27 with gateway and mask", Ipv4Node(6, 1, true), false, false,
       "IPv4(192.168.0.1,TCP,Static,192.168.0.2,192.168.0.254,255.255.255.0)"},
      {"length 19 without gateway and mask", Ipv4Node(17, 0, false), false, false,
       "IPv4(192.168.0.1,UDP,DHCP,192.168.0.2)"},
      {"length between the two layouts", WithLength(Ipv4Node(6, 1, true), 26), false, false,
       "IPv4(192.168.0.1,TCP,Static,192.168.0.2)"},
      {"length above 27", WithLength(Ipv4Node(6, 1, true), 28), false, false,
       "IPv4(192.168.0.1,TCP,Static,192.168.0.2)"},
      {"other protocol as hex", Ipv4Node(0x2F, 0, true), false, false,
       "IPv4(192.168.0.1,0x2F,DHCP,192.168.0.2,192.168.0.254,255.255.255.0)"},
      {"protocol 0", Ipv4Node(0, 0, false), false, false, "IPv4(192.168.0.1,0x0,DHCP,192.168.0.2)"},
      {"any non-zero static flag", Ipv4Node(6, 2, false), false, false,
       "IPv4(192.168.0.1,TCP,Static,192.168.0.2)"},
      {"display only, remote address alone", Ipv4Node(6, 1, true), true, false,
       "IPv4(192.168.0.1)"},
      {"display only, short layout", Ipv4Node(6, 1, false), true, true, "IPv4(192.168.0.1)"},
      {"octets in decimal",
       Node(Msg, MSG_IPv4_DP,
            {Ip4(0, 0, 0, 0), Ip4(255, 10, 9, 100), U16(0), U16(0), U16(6), U8(0), Ip4(1, 2, 3, 4),
             Ip4(0, 0, 0, 0)}),
       false, false, "IPv4(255.10.9.100,TCP,DHCP,0.0.0.0,1.2.3.4,0.0.0.0)"},
  };
  CheckMessagingCases(Cases);
}

// The full length is 60: header 4, addresses 32, three 16-bit fields 6, origin 1, prefix 1,
// gateway 16. The cut at 43 falls just after the origin.
Bytes Ipv6Node(UINT16 Protocol, UINT8 Origin, bool WithPrefixAndGateway) {
  Bytes N =
      Node(Msg, MSG_IPv6_DP,
           {Doc2, LinkLocal1, U16(546), U16(547), U16(Protocol), U8(Origin), U8(0x40), Gateway6});
  return WithPrefixAndGateway ? N : WithLength(Bytes(N.begin(), N.begin() + 43), 43);
}

TEST_F(NetworkRenderTest, Ipv6FormsByFlagAndLength) {
  // The node stores the local address first, but the text opens with the remote one, so the
  // expected texts share this start and the display-only form closes it at once.
  const std::string Remote = "IPv6(" + LinkLocal1Text;
  // A Length of 59 gives the short form even though all 60 bytes are stored: a partly covered
  // gateway is left out whole.
  const RenderCase Cases[] = {
      {"length 60 with prefix and gateway", Ipv6Node(6, 0, true), false, false,
       Remote + ",TCP,Static," + Doc2Text + ",0x40," + Gateway6Text + ")"},
      {"length 43 without prefix and gateway", Ipv6Node(17, 1, false), false, false,
       Remote + ",UDP,StatelessAutoConfigure," + Doc2Text + ")"},
      {"length between the two layouts", WithLength(Ipv6Node(6, 0, true), 59), false, false,
       Remote + ",TCP,Static," + Doc2Text + ")"},
      {"origin 2", Ipv6Node(6, 2, false), false, false,
       Remote + ",TCP,StatefulAutoConfigure," + Doc2Text + ")"},
      {"any other origin", Ipv6Node(6, 9, false), false, false,
       Remote + ",TCP,StatefulAutoConfigure," + Doc2Text + ")"},
      {"other protocol as hex", Ipv6Node(0x3A, 0, false), false, false,
       Remote + ",0x3A,Static," + Doc2Text + ")"},
      {"display only, remote address alone", Ipv6Node(6, 0, true), true, false, Remote + ")"},
      {"display only, short layout", Ipv6Node(6, 0, false), true, true, Remote + ")"},
  };
  CheckMessagingCases(Cases);
}

Bytes UartNode(UINT64 BaudRate, UINT8 DataBits, UINT8 Parity, UINT8 StopBits) {
  return Node(Msg, MSG_UART_DP, {U32(0), U64(BaudRate), U8(DataBits), U8(Parity), U8(StopBits)});
}

TEST_F(NetworkRenderTest, UartSettings) {
  // Zero is the default for all four settings, spelled DEFAULT for baud rate and data bits but D
  // for parity and stop bits. Parity 1 to 5 reads N, E, O, M, S. Stop bits are a code, not a
  // number: 2 reads 1.5 and 3 reads 2.
  const RenderCase Cases[] = {
      {"all defaults", UartNode(0, 0, 0, 0), false, false, "Uart(DEFAULT,DEFAULT,D,D)"},
      {"common settings", UartNode(115200, 8, 1, 1), false, false, "Uart(115200,8,N,1)"},
      {"even, one and a half", UartNode(9600, 7, 2, 2), false, false, "Uart(9600,7,E,1.5)"},
      {"odd, two", UartNode(1, 255, 3, 3), false, false, "Uart(1,255,O,2)"},
      {"mark", UartNode(300, 5, 4, 0), false, false, "Uart(300,5,M,D)"},
      {"space", UartNode(300, 6, 5, 1), false, false, "Uart(300,6,S,1)"},
      {"unknown parity and stop bits", UartNode(300, 8, 6, 4), false, false, "Uart(300,8,x,x)"},
      {"largest codes", UartNode(300, 8, 0xFF, 0xFF), false, false, "Uart(300,8,x,x)"},
      {"baud rate above 32 bits", UartNode(0x100000000, 8, 1, 1), false, false,
       "Uart(4294967296,8,N,1)"},
      // BaudRate is unsigned: no minus sign from bit 63 on.
      {"baud rate with bit 63 set", UartNode(0x8000000000000000, 8, 1, 1), false, false,
       "Uart(9223372036854775808,8,N,1)"},
      {"largest baud rate", UartNode(~0ULL, 8, 1, 1), false, false,
       "Uart(18446744073709551615,8,N,1)"},
  };
  CheckMessagingCases(Cases);
}

Bytes IscsiNode(UINT16 Protocol, UINT16 LoginOption, std::string_view Name) {
  return Node(Msg, MSG_ISCSI_DP,
              {U16(Protocol), U16(LoginOption), Bytes{0, 0, 0, 0, 0, 0, 0x12, 0x34}, U16(0x1),
               Ascii(Name)});
}

TEST_F(NetworkRenderTest, IscsiLoginOptions) {
  const std::string Head = "iSCSI(iqn.2024-01.x:t,0x1,0x0000000000001234,";
  // 0x0002 selects the header digest and 0x0008 the data digest. 0x0800 gives None for
  // authentication even when 0x1000 is set too, and with neither the text is CHAP_BI. 0xE7F5 is
  // every bit except those four, so its options must read as they do for 0.
  const RenderCase Cases[] = {
      {"both digests, no authentication", IscsiNode(0, 0x080A, "iqn.2024-01.x:t"), false, false,
       Head + "CRC32C,CRC32C,None,TCP)"},
      {"header digest alone", IscsiNode(0, 0x0002, "iqn.2024-01.x:t"), false, false,
       Head + "CRC32C,None,CHAP_BI,TCP)"},
      {"data digest alone", IscsiNode(0, 0x0008, "iqn.2024-01.x:t"), false, false,
       Head + "None,CRC32C,CHAP_BI,TCP)"},
      {"one-way chap", IscsiNode(0, 0x1000, "iqn.2024-01.x:t"), false, false,
       Head + "None,None,CHAP_UNI,TCP)"},
      {"no authentication wins over one-way chap", IscsiNode(0, 0x1800, "iqn.2024-01.x:t"), false,
       false, Head + "None,None,None,TCP)"},
      {"unused bits ignored", IscsiNode(0, 0xE7F5, "iqn.2024-01.x:t"), false, false,
       Head + "None,None,CHAP_BI,TCP)"},
      {"reserved protocol", IscsiNode(1, 0, "iqn.2024-01.x:t"), false, false,
       Head + "None,None,CHAP_BI,reserved)"},
      {"empty target name", IscsiNode(0xFFFF, 0, ""), false, false,
       "iSCSI(,0x1,0x0000000000001234,None,None,CHAP_BI,reserved)"},
  };
  CheckMessagingCases(Cases);
}

TEST_F(NetworkRenderTest, VlanBluetoothAndWiFi) {
  // The alphabet and six more letters fill all 32 bytes, so the renderer has to stop at the
  // field's end without meeting a zero byte.
  Bytes Ssid32(32);
  for (std::size_t I = 0; I < Ssid32.size(); ++I)
    Ssid32[I] = static_cast<UINT8>('A' + I % 26);
  const RenderCase Cases[] = {
      {"vlan in decimal", Node(Msg, MSG_VLAN_DP, {U16(100)}), false, false, "Vlan(100)"},
      {"vlan all ones", Node(Msg, MSG_VLAN_DP, {U16(0xFFFF)}), false, false, "Vlan(65535)"},
      {"bluetooth", Node(Msg, MSG_BLUETOOTH_DP, {Bytes{0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC}}), false,
       false, "Bluetooth(001122AABBCC)"},
      {"bluetooth le with its address type",
       Node(Msg, MSG_BLUETOOTH_LE_DP, {Bytes{0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A}, U8(1)}), false,
       false, "BluetoothLE(0F1E2D3C4B5A,0x01)"},
      {"bluetooth le, type above one digit",
       Node(Msg, MSG_BLUETOOTH_LE_DP, {Repeat(0xFF, 6), U8(0xAB)}), false, false,
       "BluetoothLE(FFFFFFFFFFFF,0xAB)"},
      {"wi-fi", Node(Msg, MSG_WIFI_DP, {Ascii("HomeNet"), Repeat(0, 24)}), false, false,
       "Wi-Fi(HomeNet)"},
      {"wi-fi, 32 characters and no terminator", Node(Msg, MSG_WIFI_DP, {Ssid32}), false, false,
       "Wi-Fi(ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF)"},
      {"wi-fi, empty", Node(Msg, MSG_WIFI_DP, {Repeat(0, 32)}), false, false, "Wi-Fi()"},
      {"wi-fi stops at the first zero byte",
       Node(Msg, MSG_WIFI_DP, {Ascii("ab"), Ascii("cd"), Repeat(0, 26)}), false, false,
       "Wi-Fi(ab)"},
  };
  CheckMessagingCases(Cases);
}

TEST_F(NetworkRenderTest, DnsEntriesFromLength) {
  // This node has 37 bytes: header 4, family flag 1, two entries of 16. The entry count is (Length
  // - 5) / 16 rounded down: 36 leaves 31 bytes and one entry, 20 leaves 15 and none. For 4 and 0
  // an unsigned subtraction would wrap to a huge count, so a Length below 5 needs its own
  // handling.
  const Bytes TwoV4 = Node(Msg, MSG_DNS_DP, {U8(0), Ip4Entry(10, 0, 0, 1), Ip4Entry(10, 0, 0, 2)});
  const RenderCase Cases[] = {
      {"two ipv4 entries", TwoV4, false, false, "Dns(10.0.0.1,10.0.0.2)"},
      {"ipv4 entries show the first four bytes",
       Node(Msg, MSG_DNS_DP, {U8(0), Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}),
       false, false, "Dns(1.2.3.4)"},
      {"ipv6 entries", Node(Msg, MSG_DNS_DP, {U8(1), LinkLocal1, Doc2}), false, false,
       "Dns(" + LinkLocal1Text + "," + Doc2Text + ")"},
      {"any non-zero family flag is ipv6", Node(Msg, MSG_DNS_DP, {U8(0x80), LinkLocal1}), false,
       false, "Dns(" + LinkLocal1Text + ")"},
      {"length 5, no entries", Node(Msg, MSG_DNS_DP, {U8(0)}), false, false, "Dns()"},
      {"a partial entry is not shown", WithLength(TwoV4, 36), false, false, "Dns(10.0.0.1)"},
      {"length 20, no whole entry", WithLength(TwoV4, 20), false, false, "Dns()"},
      {"length below the family flag", WithLength(TwoV4, 4), false, false, "Dns()"},
      {"length 0", WithLength(TwoV4, 0), false, false, "Dns()"},
  };
  CheckMessagingCases(Cases);
}

Bytes UriNode(std::string_view Uri) {
  return Node(Msg, MSG_URI_DP, {Ascii(Uri, false)});
}

TEST_F(NetworkRenderTest, UriFromLength) {
  // A Length of 8 leaves 8 - 4 = 4 of the ten stored characters, http. A Length of 2 is below the
  // header size and must give an empty URI, not a wrapped count.
  const RenderCase Cases[] = {
      {"uri", UriNode("http://192.168.0.1/boot.efi"), false, false,
       "Uri(http://192.168.0.1/boot.efi)"},
      {"length 4, empty", UriNode(""), false, false, "Uri()"},
      {"length shorter than the bytes", WithLength(UriNode("http://x/y"), 8), false, false,
       "Uri(http)"},
      {"length below the header", WithLength(UriNode("abc"), 2), false, false, "Uri()"},
      {"stops at an inner zero byte", Node(Msg, MSG_URI_DP, {Ascii("ab"), Ascii("cd", false)}),
       false, false, "Uri(ab)"},
  };
  CheckMessagingCases(Cases);
}

// The URI is read eight bytes a step while eight remain, then byte by byte:
// a zero byte anywhere in a step or in the tail ends the text there, and a
// text without one runs to the node's end.
TEST_F(NetworkRenderTest, UriEndsAtItsFirstZeroByteInAnyStep) {
  // The sizes surround multiples of eight: 7 is all tail, 8 one whole step, 9 a step and one byte,
  // 33 four steps and one byte.
  for (const std::size_t Size : {1, 7, 8, 9, 15, 16, 17, 24, 33}) {
    std::string Uri;
    for (std::size_t I = 0; I < Size; ++I)
      Uri += static_cast<char>('a' + I % 26);
    // ZeroAt equal to Size means no zero byte at all. 7, 8 and 9 lie around the end of the first
    // step, and Size - 1 is the last byte; small sizes repeat some positions.
    for (const std::size_t ZeroAt : {Size, std::size_t{0}, std::size_t{1}, std::size_t{7},
                                     std::size_t{8}, std::size_t{9}, Size - 1}) {
      if (ZeroAt > Size)
        continue;
      // Ascii copies the string by its size, so the zero byte lands inside the node and Length
      // still counts the characters after it.
      std::string Stored = Uri;
      if (ZeroAt < Size)
        Stored[ZeroAt] = '\0';
      SCOPED_TRACE("size " + std::to_string(Size) + ", zero at " + std::to_string(ZeroAt));
      EXPECT_EQ(RenderWith(RenderUri, Node(Msg, MSG_URI_DP, {Ascii(Stored, false)}), false, false),
                "Uri(" + Uri.substr(0, ZeroAt) + ")");
    }
  }
}

// The URI is read in place: the text buffer is the one allocation, and when
// it cannot grow nothing is appended and the text is marked as lacking.
TEST_F(NetworkRenderTest, UriReadInPlaceAndARefusedGrowth) {
  const Bytes Uri = UriNode("tftp://10.0.0.1/x");
  const std::size_t Before = Fw.Pool().Allocations;
  EXPECT_EQ(RenderWith(RenderUri, Uri, false, false), "Uri(tftp://10.0.0.1/x)");
  EXPECT_EQ(Fw.Pool().Allocations - Before, 1u);
  // No live block here means RenderWith has released its text buffer, so the count at the end
  // concerns only the buffer made below.
  EXPECT_EQ(Fw.Pool().LiveBlocks, 0u);

  PlacedNode Placed(Uri);
  TextBuffer Buffer = {nullptr, 0, 0, 0};
  // Puts text into the buffer before the fault is set, so that the test can tell whether a refused
  // growth keeps what was already there.
  AppendFormatted(&Buffer, u"Pre/");
  ASSERT_NE(Buffer.Str, nullptr);
  Fw.FailAllocationNumber(1);
  RenderUri(&Buffer, Placed.Get(), false, false);
  Fw.ClearAllocationFaults();
  // The old block must survive the refusal: Pre/ is still there with no piece of the URI after it,
  // and the unit at Count is still the NUL.
  EXPECT_EQ(Narrow(std::u16string_view(Buffer.Str, Buffer.Count)), "Pre/");
  EXPECT_TRUE(Buffer.Lost);
  EXPECT_EQ(Buffer.Str[Buffer.Count], u'\0');
  // The buffer belongs to the caller even after a loss, and must be freed before the live blocks
  // are counted.
  gBS->FreePool(Buffer.Str);
  EXPECT_EQ(Fw.Pool().LiveBlocks, 0u);
}

} // namespace
