// SPDX-License-Identifier: MIT
// Network keywords: (keyword, parameter text) to exact node bytes, and the
// empty DNS list that gives no node.
#include "tests/devicepath/fromtext/MessagingCase.h"

namespace {

// Checks network keyword parsers by comparing whole nodes byte for byte. Small builders give a
// zero-filled node with its header and a few leading fields, and each row then adds the bytes its
// text should set, so a byte that no call names must come out zero. MESSAGING_PARSE_SUITE turns
// each table into a suite that finds the parser by keyword, runs it and also compares the pool
// block size. A row cannot express a NULL result, because the row checker demands a node, so the
// empty Dns list has its own test that calls ParseDns directly.
ExpectedNode Mac(std::uint8_t IfType) {
  return Msg(0x0B, 37).U8(36, IfType);
}

const Bytes SixBytes = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

Bytes Counting(std::size_t Count) {
  Bytes Out;
  for (std::size_t I = 0; I < Count; ++I)
    Out.push_back(static_cast<std::uint8_t>(I * 0x11));
  return Out;
}

// A macro, not a constant, so that adjacent literals join: HEX32 HEX32 is one 64-digit text. Its
// 16 bytes equal Counting(16), 00, 11 up to FF.
#define HEX32 u"00112233445566778899AABBCCDDEEFF"

// IfType 0 and 1 take six address bytes, the other value used here takes 32. Too few digits leave
// the whole address zero, not a partial one. IfType is stored in one byte, so 0x106 becomes 6.
const ParseCase MacCases[] = {
    {"MAC six bytes", u"MAC", u"001122334455,1", Mac(1).Raw(4, SixBytes)},
    {"MAC IfType 0 six bytes, rest ignored", u"MAC", u"00112233445566,0", Mac(0).Raw(4, SixBytes)},
    {"MAC separators leave zero", u"MAC", u"00:11:22:33:44:55,1", Mac(1)},
    {"MAC other IfType needs 64 digits", u"MAC", u"001122334455,6", Mac(6)},
    {"MAC 32 bytes", u"MAC", HEX32 HEX32 u",0x106",
     Mac(6).Raw(4, Counting(16)).Raw(20, Counting(16))},
    {"MAC lower case digits", u"MAC", u"aabbccddeeff,1",
     Mac(1).Raw(4, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF})},
    {"MAC short address leaves zero", u"MAC", u"0011223344,1", Mac(1)},
};

ExpectedNode Ipv4(std::uint16_t Protocol, std::uint8_t Static) {
  return Msg(0x0C, 27).U16(16, Protocol).U8(18, Static);
}

// The text names the remote address first, yet the node holds local at 4 and remote at 8; the
// differing last bytes expose a swap.
const Bytes Remote4 = {192, 168, 0, 1};
const Bytes Local4 = {192, 168, 0, 2};

// Keywords are case-sensitive: "tcp" is read as a number and gives 0. Gateway and mask are stored
// only as a pair.
const ParseCase Ipv4Cases[] = {
    {"IPv4 static TCP no gateway", u"IPv4", u"192.168.0.1,TCP,Static,192.168.0.2",
     Ipv4(6, 1).Raw(8, Remote4).Raw(4, Local4)},
    {"IPv4 DHCP", u"IPv4", u"192.168.0.1,TCP,DHCP,192.168.0.2",
     Ipv4(6, 0).Raw(8, Remote4).Raw(4, Local4)},
    {"IPv4 UDP", u"IPv4", u"192.168.0.1,UDP,Static", Ipv4(17, 1).Raw(8, Remote4)},
    {"IPv4 protocol number", u"IPv4", u"192.168.0.1,0x2F,Static", Ipv4(47, 1).Raw(8, Remote4)},
    {"IPv4 lower case protocol is a number", u"IPv4", u"192.168.0.1,tcp,static",
     Ipv4(0, 0).Raw(8, Remote4)},
    {"IPv4 gateway and mask", u"IPv4",
     u"192.168.0.1,TCP,Static,192.168.0.2,192.168.0.254,255.255.255.0",
     Ipv4(6, 1)
         .Raw(8, Remote4)
         .Raw(4, Local4)
         .Raw(19, {192, 168, 0, 254})
         .Raw(23, {255, 255, 255, 0})},
    {"IPv4 gateway without mask is dropped", u"IPv4", u"192.168.0.1,TCP,Static,,192.168.0.254,",
     Ipv4(6, 1).Raw(8, Remote4)},
    {"IPv4 bad addresses stay zero", u"IPv4", u"1.2.3,TCP,Static,1.2.3.256", Ipv4(6, 1)},
    {"IPv4 nothing", u"IPv4", u"", Ipv4(0, 0)},
};

ExpectedNode Ipv6(std::uint16_t Protocol, std::uint8_t Origin) {
  return Msg(0x0D, 60).U16(40, Protocol).U8(42, Origin);
}

const Bytes Fe80One = {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
const Bytes LoopBack = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

// Any origin word other than the two exact ones for 0 and 1 gives 2, even an empty one. The prefix
// needs gateway text to be present, not valid: "64" alone is dropped, but "64,gggg::" keeps 64
// with a zero gateway.
const ParseCase Ipv6Cases[] = {
    {"IPv6 all fields", u"IPv6", u"fe80::1,UDP,StatelessAutoConfigure,::1,64,fe80::1",
     Ipv6(17, 1).Raw(20, Fe80One).Raw(4, LoopBack).U8(43, 64).Raw(44, Fe80One)},
    {"IPv6 static", u"IPv6", u"fe80::1,TCP,Static", Ipv6(6, 0).Raw(20, Fe80One)},
    {"IPv6 stateful", u"IPv6", u"::1,TCP,StatefulAutoConfigure", Ipv6(6, 2).Raw(20, LoopBack)},
    {"IPv6 other origin word", u"IPv6", u"::1,6,static", Ipv6(6, 2).Raw(20, LoopBack)},
    {"IPv6 empty origin", u"IPv6", u"::1,6,", Ipv6(6, 2).Raw(20, LoopBack)},
    {"IPv6 prefix without gateway is dropped", u"IPv6", u"::1,6,Static,::1,64",
     Ipv6(6, 0).Raw(20, LoopBack).Raw(4, LoopBack)},
    {"IPv6 bad addresses stay zero", u"IPv6", u"1:2,6,Static,fe80::1::2,64,gggg::",
     Ipv6(6, 0).U8(43, 64)},
};

// The name starts at 18 and the extra byte is its zero terminator, so 11 characters give Length
// 30.
ExpectedNode Iscsi(std::size_t NameLength) {
  return Msg(0x13, 19 + NameLength);
}

// Options add up: 0x0002 header digest, 0x0008 data digest and 0x0800 for None authentication make
// 0x080A. The LUN fills bytes 8 to 15 big-endian, so 0x0102 lands at 14.
const ParseCase IscsiCases[] = {
    {"iSCSI digests and no authentication", u"iSCSI",
     u"iqn.2001-04,1,0x0102,CRC32C,CRC32C,None,TCP",
     Iscsi(11).Text(18, "iqn.2001-04").U16(16, 1).Raw(14, {0x01, 0x02}).U16(6, 0x080A)},
    {"iSCSI CHAP_UNI", u"iSCSI", u"t,0,0,None,None,CHAP_UNI",
     Iscsi(1).Text(18, "t").U16(6, 0x1000)},
    {"iSCSI CHAP_BI adds nothing", u"iSCSI", u"t,0,0,CRC32C,None,CHAP_BI",
     Iscsi(1).Text(18, "t").U16(6, 0x0002)},
    {"iSCSI lower case words add nothing", u"iSCSI", u"t,0,0,crc32c,crc32c,none,tcp",
     Iscsi(1).Text(18, "t").U16(4, 1)},
    {"iSCSI UDP is reserved", u"iSCSI", u"t,0,0,None,None,None,UDP",
     Iscsi(1).Text(18, "t").U16(6, 0x0800).U16(4, 1)},
    {"iSCSI 64-bit LUN big-endian", u"iSCSI", u"t,0x1FFFF,0x1122334455667788",
     Iscsi(1)
         .Text(18, "t")
         .U16(16, 0xFFFF)
         .Raw(8, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88})},
    {"iSCSI empty name", u"iSCSI", u"", Iscsi(0)},
    {"iSCSI name narrowed to 8 bits", u"iSCSI", u"\u0141\u00e9", Iscsi(2).Raw(18, {0x41, 0xE9})},
};

// Each entry takes 16 bytes even for IPv4, so entries start at 5, 21 and 37.
ExpectedNode Dns(std::size_t Entries, std::uint8_t IsIpv6) {
  return Msg(0x1F, 5 + 16 * Entries).U8(4, IsIpv6);
}

// The first dot or colon anywhere in a Dns list sets the family for all entries, and an address of
// the other family stays zero. Uri text has no terminator: 10 characters give Length 14.
const ParseCase OtherNetworkCases[] = {
    {"Vlan", u"Vlan", u"4095", Msg(0x14, 6).U16(4, 4095)},
    {"Vlan low 16 bits", u"Vlan", u"0x12345", Msg(0x14, 6).U16(4, 0x2345)},
    {"Dns two IPv4", u"Dns", u"1.2.3.4,5.6.7.8",
     Dns(2, 0).Raw(5, {1, 2, 3, 4}).Raw(21, {5, 6, 7, 8})},
    {"Dns one IPv6", u"Dns", u"fe80::1", Dns(1, 1).Raw(5, Fe80One)},
    {"Dns trailing comma adds nothing", u"Dns", u"1.2.3.4,", Dns(1, 0).Raw(5, {1, 2, 3, 4})},
    {"Dns empty entries count", u"Dns", u"1.2.3.4,,5.6.7.8",
     Dns(3, 0).Raw(5, {1, 2, 3, 4}).Raw(37, {5, 6, 7, 8})},
    {"Dns leading comma", u"Dns", u",1.2.3.4", Dns(2, 0).Raw(21, {1, 2, 3, 4})},
    {"Dns family from first separator, IPv6", u"Dns", u"fe80::1,1.2.3.4",
     Dns(2, 1).Raw(5, Fe80One)},
    {"Dns family from first separator, IPv4", u"Dns", u"1.2.3.4,::1",
     Dns(2, 0).Raw(5, {1, 2, 3, 4})},
    {"Dns separator in a later entry", u"Dns", u"x,::1", Dns(2, 1).Raw(21, LoopBack)},
    {"Dns no separator", u"Dns", u"abc", Dns(1, 0)},
    {"Uri", u"Uri", u"http://a/b", Msg(0x18, 14).Text(4, "http://a/b")},
    {"Uri cut at comma", u"Uri", u"http://x,y", Msg(0x18, 12).Text(4, "http://x")},
    {"Uri empty", u"Uri", u"", Msg(0x18, 4)},
    {"Uri narrowed to 8 bits", u"Uri", u"\u0161", Msg(0x18, 5).U8(4, 0x61)},
};

// Test names replace punctuation and spaces with underscores, so row names within a table must
// still differ after that.
MESSAGING_PARSE_SUITE(MacParser, MacCases);
MESSAGING_PARSE_SUITE(Ipv4Parser, Ipv4Cases);
MESSAGING_PARSE_SUITE(Ipv6Parser, Ipv6Cases);
MESSAGING_PARSE_SUITE(IscsiParser, IscsiCases);
MESSAGING_PARSE_SUITE(NetworkParser, OtherNetworkCases);

class DnsList : public FirmwareTest {};

// An empty list is the one text a parser refuses: no node, nothing kept.
TEST_F(DnsList, EmptyListGivesNoNode) {
  EXPECT_FALSE(RunParser(ParseDns, u"").Node.has_value());
  // RunParser frees a returned node itself, so a live block here would be one the parser left
  // behind.
  EXPECT_EQ(Fw.Pool().LiveBlocks, 0u);
}

} // namespace
