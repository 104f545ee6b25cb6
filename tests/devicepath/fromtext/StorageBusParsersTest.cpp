// SPDX-License-Identifier: MIT
// Storage and bus keywords: (keyword, parameter text) to exact node bytes.
#include "tests/devicepath/fromtext/MessagingCase.h"

namespace {

// Header, two single bytes and a 16-bit field make 4 + 1 + 1 + 2 = 8.
ExpectedNode Ata(std::uint8_t Channel, std::uint8_t Drive, std::uint16_t Lun) {
  return Msg(0x01, 8).U8(4, Channel).U8(5, Drive).U16(6, Lun);
}

// Words match by exact case, and other text is read as a number, so "secondary" becomes 0 just
// like "Primary". Numbers are not limited to the values the words stand for: 2 is stored as given,
// and 0x103 is cut to 3 in its byte.
const ParseCase AtaScsiCases[] = {
    {"Ata words", u"Ata", u"Secondary,Slave,5", Ata(1, 1, 5)},
    {"Ata other words", u"Ata", u"Primary,Master,0x10", Ata(0, 0, 0x10)},
    {"Ata lower case words read as numbers", u"Ata", u"secondary,slave,1", Ata(0, 0, 1)},
    {"Ata numbers kept", u"Ata", u"2,0x103,0x10005", Ata(2, 3, 5)},
    {"Ata nothing", u"Ata", u"", Ata(0, 0, 0)},
    {"Ata surplus ignored", u"Ata", u"Secondary,Master,7,9", Ata(1, 0, 7)},
    {"Scsi", u"Scsi", u"1,0x20", Msg(0x02, 8).U16(4, 1).U16(6, 0x20)},
    {"Scsi low 16 bits", u"Scsi", u"0x12345,65537", Msg(0x02, 8).U16(4, 0x2345).U16(6, 1)},
};

// Fibre and FibreEx take the same text but store the 64-bit values in opposite byte order: in
// FibreEx a 1 lands in byte 15, the last of its field. I1394 reads its text as hexadecimal with or
// without a prefix, so "1000" is 0x1000. A GUID that cannot be read leaves its 16 bytes zero, and
// the parameters after it still reach their own fields.
const ParseCase FibreCases[] = {
    {"Fibre little-endian", u"Fibre", u"0x1122334455667788,0",
     Msg(0x03, 24).Raw(8, {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11})},
    {"Fibre decimal all ones", u"Fibre", u"1,18446744073709551615",
     Msg(0x03, 24).U64(8, 1).U64(16, ~0ULL)},
    {"FibreEx big-endian", u"FibreEx", u"0x1122334455667788,0",
     Msg(0x15, 24).Raw(8, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88})},
    {"FibreEx small numbers end high", u"FibreEx", u"1,0x0102",
     Msg(0x15, 24).U8(15, 0x01).Raw(22, {0x01, 0x02})},
    {"I1394 always hexadecimal", u"I1394", u"1000", Msg(0x04, 16).U64(8, 0x1000)},
    {"I1394 prefixed", u"I1394", u"0x1000", Msg(0x04, 16).U64(8, 0x1000)},
    {"I1394 64-bit", u"I1394", u"abcdef0123456789", Msg(0x04, 16).U64(8, 0xABCDEF0123456789)},
    {"USB", u"USB", u"3,1", Msg(0x05, 6).U8(4, 3).U8(5, 1)},
    {"USB low 8 bits", u"USB", u"0x1FF,256", Msg(0x05, 6).U8(4, 0xFF).U8(5, 0)},
    {"I2O", u"I2O", u"0xDEADBEEF", Msg(0x06, 8).U32(4, 0xDEADBEEF)},
    {"Infiniband", u"Infiniband", u"0x5," SAMPLE_GUID u",1,0x2,18446744073709551615",
     Msg(0x09, 48).U32(4, 5).Raw(8, SampleGuidBytes).U64(24, 1).U64(32, 2).U64(40, ~0ULL)},
    {"Infiniband bad GUID stays zero", u"Infiniband", u"1,not-a-guid,2,3,4",
     Msg(0x09, 48).U32(4, 1).U64(24, 2).U64(32, 3).U64(40, 4)},
    {"UFS", u"UFS", u"1,2", Msg(0x19, 6).U8(4, 1).U8(5, 2)},
    {"SD", u"SD", u"5", Msg(0x1A, 5).U8(4, 5)},
    {"eMMC low 8 bits", u"eMMC", u"0x103", Msg(0x1D, 5).U8(4, 3)},
};

// The GUID fills bytes 4 to 19, so Length is at least 20 and vendor data begins at offset 20.
ExpectedNode Vendor(std::size_t Length, const char *GuidText) {
  return Msg(0x0A, Length).Raw(4, GuidBytes(GuidText));
}

ExpectedNode VenMsg(std::size_t Length) {
  return Msg(0x0A, Length).Raw(4, SampleGuidBytes);
}

// These GUIDs come from the keyword alone; the parameter text cannot change them.
constexpr const char *PcAnsi = "E0C14753-F9BE-11D2-9A0C-0090273FC14D";
constexpr const char *Vt100 = "DFA66065-B419-11D3-9A2D-0090273FC14D";
constexpr const char *Vt100Plus = "7BAEC70B-57E0-4C76-8E87-2F9E28088343";
constexpr const char *Utf8 = "AD15A0D6-8BEC-4ACF-A073-D01DE77E2D88";
constexpr const char *DebugPort = "EBA4E8D2-3858-41EC-A281-2647BA9660D0";
constexpr const char *FlowControl = "37499A9D-542F-4C89-A026-35DA142094E4";
constexpr const char *Sas = "D487DDB4-008B-11D9-AFDC-001083FFCA4D";

// VenMsg rounds an odd digit count up: "ABC" makes two data bytes, which both stay zero, unlike
// HardwarePath, where the odd digit is dropped and the rest kept. UartFlowCtrl knows only its
// exact words, so "2" gives 0 although XonXoff is stored as 2.
const ParseCase VendorCases[] = {
    {"VenMsg one byte", u"VenMsg", SAMPLE_GUID u",AB", VenMsg(21).U8(20, 0xAB)},
    {"VenMsg odd digits stay zero", u"VenMsg", SAMPLE_GUID u",ABC", VenMsg(22)},
    {"VenMsg no data", u"VenMsg", SAMPLE_GUID, VenMsg(20)},
    {"VenMsg bad GUID stays zero", u"VenMsg", u"xyz,0102", Msg(0x0A, 22).Raw(20, {0x01, 0x02})},
    {"VenPcAnsi", u"VenPcAnsi", u"", Vendor(20, PcAnsi)},
    {"VenPcAnsi ignores its text", u"VenPcAnsi", u"junk,1,2", Vendor(20, PcAnsi)},
    {"VenVt100", u"VenVt100", u"", Vendor(20, Vt100)},
    {"VenVt100Plus", u"VenVt100Plus", u"x", Vendor(20, Vt100Plus)},
    {"VenUtf8", u"VenUtf8", u"", Vendor(20, Utf8)},
    {"DebugPort", u"DebugPort", u"1", Vendor(20, DebugPort)},
    {"UartFlowCtrl Hardware", u"UartFlowCtrl", u"Hardware", Vendor(24, FlowControl).U32(20, 1)},
    {"UartFlowCtrl XonXoff", u"UartFlowCtrl", u"XonXoff", Vendor(24, FlowControl).U32(20, 2)},
    {"UartFlowCtrl None", u"UartFlowCtrl", u"None", Vendor(24, FlowControl)},
    {"UartFlowCtrl number is none", u"UartFlowCtrl", u"2", Vendor(24, FlowControl)},
    {"UartFlowCtrl lower case is none", u"UartFlowCtrl", u"hardware", Vendor(24, FlowControl)},
};

// SAS is a vendor node told apart by its GUID, with its fields after offset 20: the eighth
// parameter at 20, the address at 24, the second parameter at 32, the topology at 40 and the third
// parameter at 42.
ExpectedNode SasNode(std::uint16_t Topology) {
  return Vendor(44, Sas).U16(40, Topology);
}

// SasEx has a subtype of its own and no GUID. Its first two values sit at offsets 4 and 12 in
// big-endian order, but the topology and the 16-bit field after it are little-endian.
ExpectedNode SasEx(std::uint16_t Topology) {
  return Msg(0x16, 24).U16(20, Topology);
}

// For SAS or SATA the low four bits are 1 when the bay is 0 and 2 otherwise; SATA adds 0x10,
// External 0x20, and the connection is shifted left by 6. The high byte is bay - 1. So SAS,
// External, Expanded, 3 gives 2 + 0x20 + 0x40 + 0x200 = 0x0262. Bay 257 wraps to a high byte of 0.
// Location keeps one bit and connection two, so 5 and 7 act as 1 and 3. Any other device type is
// stored as the whole 16-bit number, and the three parameters after it are ignored.
const ParseCase SasCases[] = {
    {"SAS all fields", u"SAS", u"0x1122334455667788,0x10,0x3,SAS,External,Expanded,3,0x7",
     SasNode(0x0262).U64(24, 0x1122334455667788).U64(32, 0x10).U16(42, 3).U32(20, 7)},
    {"SAS SATA internal direct bay 0", u"SAS", u"0,0,0,SATA,Internal,Direct,0", SasNode(0x0011)},
    {"SAS connection as number", u"SAS", u"0,0,0,SAS,External,3,1", SasNode(0x00E2)},
    {"SAS bay 2", u"SAS", u"0,0,0,SAS,Internal,Direct,2", SasNode(0x0102)},
    {"SAS bay 257 wraps high byte", u"SAS", u"0,0,0,SAS,Internal,Direct,257", SasNode(0x0002)},
    {"SAS bay 256", u"SAS", u"0,0,0,SAS,Internal,Direct,256", SasNode(0xFF02)},
    {"SAS numbers masked", u"SAS", u"0,0,0,SATA,5,7,0", SasNode(0x00F1)},
    {"SAS lower case location is a number", u"SAS", u"0,0,0,SAS,external,Direct,0",
     SasNode(0x0001)},
    {"SAS missing location and bay", u"SAS", u"0,0,0,SAS", SasNode(0x0001)},
    {"SAS NoTopology ignores the rest", u"SAS", u"0,0,0,NoTopology,External,Expanded,3",
     SasNode(0)},
    {"SAS device type as number", u"SAS", u"0,0,0,0x12,External,Expanded,3", SasNode(0x0012)},
    {"SAS device type number low 16 bits", u"SAS", u"0,0,0,0x1FFFF", SasNode(0xFFFF)},
    {"SAS lower case device type", u"SAS", u"0,0,0,sas,External,Expanded,3", SasNode(0)},
    {"SAS three parameters", u"SAS", u"1,2,3", SasNode(0).U64(24, 1).U64(32, 2).U16(42, 3)},
    {"SasEx all fields", u"SasEx", u"0x1122334455667788,0x0102,3,SAS,External,Expanded,3",
     SasEx(0x0262)
         .Raw(4, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88})
         .Raw(18, {0x01, 0x02})
         .U16(22, 3)},
    {"SasEx SATA", u"SasEx", u"0,0,0,SATA,Internal,Direct,0", SasEx(0x0011)},
    {"SasEx surplus ignored", u"SasEx", u"0,0,0,SAS,Internal,Direct,0,99", SasEx(0x0001)},
};

// The namespace takes bytes 4 to 7 and the identifier bytes 8 to 15, which gives 16 with the
// header.
ExpectedNode Nvme(std::uint32_t Namespace) {
  return Msg(0x17, 16).U32(4, Namespace);
}

// Pieces are hexadecimal even without a prefix and are stored from byte 15 downwards, so "1-2"
// sets bytes 15 and 14. An empty piece still uses up its byte: "1--3" leaves 14 at zero and puts 3
// in 13. A ninth piece would fall on byte 7, inside the namespace, so it has to be dropped.
const ParseCase NvmeCases[] = {
    {"NVMe first pair stored last", u"NVMe", u"1,01-02-03-04-05-06-07-08",
     Nvme(1).Raw(8, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01})},
    {"NVMe two pieces", u"NVMe", u"1,1-2", Nvme(1).U8(15, 0x01).U8(14, 0x02)},
    {"NVMe piece low 8 bits", u"NVMe", u"0x10,123", Nvme(0x10).U8(15, 0x23)},
    {"NVMe pieces with prefix and case", u"NVMe", u"0xFFFFFFFF,0xAB-cd",
     Nvme(0xFFFFFFFF).U8(15, 0xAB).U8(14, 0xCD)},
    {"NVMe empty piece stores 0", u"NVMe", u"2,1--3", Nvme(2).U8(15, 1).U8(13, 3)},
    {"NVMe ninth piece ignored", u"NVMe", u"3,1-2-3-4-5-6-7-8-9",
     Nvme(3).Raw(8, {8, 7, 6, 5, 4, 3, 2, 1})},
    {"NVMe no identifier", u"NVMe", u"4", Nvme(4)},
};

MESSAGING_PARSE_SUITE(AtaScsiParser, AtaScsiCases);
MESSAGING_PARSE_SUITE(FibreBusParser, FibreCases);
MESSAGING_PARSE_SUITE(VendorMessagingParser, VendorCases);
MESSAGING_PARSE_SUITE(SasParser, SasCases);
MESSAGING_PARSE_SUITE(NvmeParser, NvmeCases);

} // namespace
