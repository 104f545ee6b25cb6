// SPDX-License-Identifier: MIT
// The strict reading of text: what the checked entry points find, where, and
// why; and that they give exactly the bytes of the lenient ones.
#include "tests/corpus/PathCorpus.h"
#include "tests/devicepath/PathTextSupport.h"
#include "tests/support/FirmwareFixture.h"

#include <vector>

namespace {

// Feeds device path texts to the strict reading and checks what it reports and that it still
// builds a path. Two tables drive parameterized tests: texts with one planted fault each, and
// texts that must give no finding. The tests on the shared fixture then cover several faults at
// once, a findings array that is too small, the single-node entry, text that yields no path,
// cutting of the reason, and generated corpora. Where bytes matter, the same text also goes
// through the lenient parser and the two results are compared.
struct FindingCase {
  // Becomes the test's name suffix, so it must be unique in the table and hold only letters and
  // digits.
  const char *Name;
  const char *Text;
  // Expected category, checked apart from the wording: an empty number, a word and a malformed
  // number each have their own kind.
  TextFindingKind Kind;
  // Zero-based offset in the whole text, not in the node. In PciRoot(0x0)/Pci(12ab,0x0) the first
  // node takes 0 to 11, the slash is 12 and "Pci(" is 13 to 16, so 12ab is at 17.
  UINTN Position;
  // Characters the finding spans: 0 for an empty parameter, and the whole unread tail for extra
  // ones, so 0x3,0x4 gives 7. It can be less than the parameter: the NVMe row spans only the first
  // two digits, 01.
  UINTN Length;
  // Counted from 1 and within its own node, unlike Position. For extra parameters it is the first
  // one not read: 3 when Pci, which reads 2, is given four.
  UINT32 Parameter;
  // Full expected sentence. The quoted text is cut to 32 characters and "..." when longer, while
  // Length keeps the full size, as in the braced GUID row with Length 38.
  const char *Reason;
};

// One row per finding kind, each in a node that does not start the text so
// that positions count from the start of the whole text.
const FindingCase FindingCases[] = {
    {"NumberTail", "PciRoot(0x0)/Pci(12ab,0x0)", TextFindingNotNumber, 17, 4, 1,
     "parameter 1 of Pci: '12ab' is not a number"},
    {"NoDigits", "PciRoot(0x0)/Pci(0x1,zz)", TextFindingNotNumber, 21, 2, 2,
     "parameter 2 of Pci: 'zz' is not a number"},
    {"HexWithoutZero", "PciRoot(0x0)/Ctrl(x10)", TextFindingNotNumber, 18, 3, 1,
     "parameter 1 of Ctrl: 'x10' is not a number"},
    {"Overflow", "Pci(0,0)/Offset(0x1,18446744073709551616)", TextFindingNumberTooLarge, 20, 20, 2,
     "parameter 2 of Offset: '18446744073709551616' is a number beyond 64 bits"},
    {"Guid", "Pci(0,0)/Fv({8C8CE578-8A3D-4F1C-9935-896185C32DD3})", TextFindingNotGuid, 12, 38, 1,
     "parameter 1 of Fv: '{8C8CE578-8A3D-4F1C-9935-896185C...' is not a GUID"},
    {"GuidTail", "Pci(0,0)/Media(8C8CE578-8A3D-4F1C-9935-896185C32DD3x)", TextFindingNotGuid, 15,
     37, 1, "parameter 1 of Media: '8C8CE578-8A3D-4F1C-9935-896185C3...' is not a GUID"},
    {"Ipv4Tail", "Pci(0,0)/IPv4(1.2.3.4abc,TCP,Static,5.6.7.8)", TextFindingNotIpv4Address, 14, 10,
     1, "parameter 1 of IPv4: '1.2.3.4abc' is not an IPv4 address"},
    {"Ipv4Short", "Pci(0,0)/Dns(1.2.3.4,5.6.7)", TextFindingNotIpv4Address, 21, 5, 2,
     "parameter 2 of Dns: '5.6.7' is not an IPv4 address"},
    {"Ipv6", "Pci(0,0)/IPv6(::1,TCP,Static,fe80::1::2)", TextFindingNotIpv6Address, 29, 10, 4,
     "parameter 4 of IPv6: 'fe80::1::2' is not an IPv6 address"},
    {"HexOdd", "Pci(0,0)/VenHw(8C8CE578-8A3D-4F1C-9935-896185C32DD3,ABC)", TextFindingNotHexBytes,
     52, 3, 2, "parameter 2 of VenHw: 'ABC' is not the hexadecimal bytes expected"},
    {"GenericData", "Pci(0,0)/HardwarePath(0x1,01zz)", TextFindingNotHexBytes, 26, 4, 2,
     "parameter 2 of HardwarePath: '01zz' is not the hexadecimal bytes expected"},
    {"Mac", "Pci(0,0)/MAC(00:11:22:33:44:55,0x1)", TextFindingNotMacAddress, 13, 17, 1,
     "parameter 1 of MAC: '00:11:22:33:44:55' is not a MAC address of the interface type"},
    {"MacTooLong", "Pci(0,0)/MAC(00112233445566,0x1)", TextFindingNotMacAddress, 13, 14, 1,
     "parameter 1 of MAC: '00112233445566' is not a MAC address of the interface type"},
    {"EisaId", "Pci(0,0)/Acpi(0x0A0341D0,0x0)", TextFindingNotEisaId, 14, 10, 1,
     "parameter 1 of Acpi: '0x0A0341D0' is not an EISA identifier such as PNP0A03"},
    {"NvmeEui", "Pci(0,0)/NVMe(0x1,01-02-03-04-05-06-07-08-09)", TextFindingNotHexBytes, 18, 2, 2,
     "parameter 2 of NVMe: '01' is not the hexadecimal bytes expected"},
    {"Ipv4Type", "Pci(0,0)/IPv4(1.2.3.4,TCP,DHCPX)", TextFindingUnknownWord, 26, 5, 3,
     "parameter 3 of IPv4: 'DHCPX' is not a word IPv4 knows"},
    {"FlowControlNumber", "Pci(0,0)/UartFlowCtrl(2)", TextFindingUnknownWord, 22, 1, 1,
     "parameter 1 of UartFlowCtrl: '2' is not a word UartFlowCtrl knows"},
    {"Parity", "Pci(0,0)/Uart(115200,8,Nope,1)", TextFindingUnknownWord, 23, 4, 3,
     "parameter 3 of Uart: 'Nope' is not a word Uart knows"},
    {"IscsiDigest", "Pci(0,0)/iSCSI(t,0x1,0x0,CRC32,None,None,TCP)", TextFindingUnknownWord, 25, 5,
     4, "parameter 4 of iSCSI: 'CRC32' is not a word iSCSI knows"},
    {"WordOrNumber", "Pci(0,0)/Ata(Primary,master,0x0)", TextFindingNotNumber, 21, 6, 2,
     "parameter 2 of Ata: 'master' is not a number"},
    {"Extra", "PciRoot(0x0)/Pci(0x1,0x2,0x3,0x4)", TextFindingExtraParameters, 25, 7, 3,
     "parameter 3 of Pci: '0x3,0x4' is more than Pci reads (2)"},
    {"ExtraOnNoParameters", "Pci(0,0)/VenPcAnsi(x)", TextFindingExtraParameters, 19, 1, 1,
     "parameter 1 of VenPcAnsi: 'x' is more than VenPcAnsi reads (0)"},
    {"PrefixWithoutDigits", "Pci(0,0)/Pci(0x,0)", TextFindingNotNumber, 13, 2, 1,
     "parameter 1 of Pci: '0x' is not a number"},
    {"BlankNumber", "Pci(0,0)/Pci( ,0)", TextFindingNotNumber, 13, 1, 1,
     "parameter 1 of Pci: ' ' is not a number"},
    {"EmptyNumberBeforeOthers", "Pci(0,0)/HD(,GPT,8C8CE578-8A3D-4F1C-9935-896185C32DD3,0x800,0x1)",
     TextFindingEmptyNumber, 12, 0, 1,
     "parameter 1 of HD: an empty parameter where a number is needed"},
    {"EmptyEisaIdBeforeOthers", "Pci(0,0)/Acpi(,0x1)", TextFindingEmptyNumber, 14, 0, 1,
     "parameter 1 of Acpi: an empty parameter where a number is needed"},
    {"TabInsideEisaId", "Pci(0,0)/Acpi(PNP\t0A03,0x0)", TextFindingNotEisaId, 14, 8, 1,
     "parameter 1 of Acpi: 'PNP\t0A03' is not an EISA identifier such as PNP0A03"},
    {"NoCidNotZero", "Pci(0,0)/AcpiExp(PNP0A03,0x0,a)", TextFindingNotEisaId, 25, 3, 2,
     "parameter 2 of AcpiExp: '0x0' is not an EISA identifier such as PNP0A03"},
    {"AfterNoTopology", "Pci(0,0)/SAS(0x0,0x0,0x0,NoTopology,0,0,zz,0x0)", TextFindingNotRead, 40,
     2, 7,
     "parameter 7 of SAS: 'zz' is not read after the parameters before it (leave it empty or 0)"},
    {"SignatureOfNoFormat", "Pci(0,0)/HD(1,0,zz,0x800,0x1000)", TextFindingNotRead, 16, 2, 3,
     "parameter 3 of HD: 'zz' is not read after the parameters before it (leave it empty or 0)"},
    {"GatewayWithoutMask", "Pci(0,0)/IPv4(1.2.3.4,TCP,Static,5.6.7.8,9.9.9.9,)", TextFindingNotRead,
     41, 7, 5,
     "parameter 5 of IPv4: '9.9.9.9' is not read after the parameters before it (leave it empty or "
     "0)"},
};

// Each row is one test, so a failing row does not hide the others.
class StrictFinding : public FirmwareTestWithParam<FindingCase> {};

TEST_P(StrictFinding, IsReportedWithPositionAndReason) {
  const FindingCase &C = GetParam();
  const std::u16string Text = Wide(C.Text);
  // Uses the default entry, which reads a whole path; rows hold two nodes, so the single-node
  // entry would not fit them.
  Findings F = ParseChecked(Text);
  // A finding does not stop the parse. This has to be an ASSERT because the next line dereferences
  // the path.
  ASSERT_TRUE(F.Path) << "the strict reading must still give the path";
  // Strictness may only add findings: even for a bad value such as 12ab the node's bytes must
  // equal those of the lenient reading.
  EXPECT_EQ(*F.Path, *ParsePath(C.Text).Path) << "checked and lenient bytes differ";
  // Exactly one, so a fault reported twice or a second finding from the well-formed node fails
  // here. It also stops the test before Items[0] is read from an empty list.
  ASSERT_EQ(F.Count, 1u);
  const TextFinding &Got = F.Items[0];
  EXPECT_EQ(Got.Kind, C.Kind);
  EXPECT_EQ(Got.Position, C.Position);
  EXPECT_EQ(Got.Length, C.Length);
  EXPECT_EQ(Got.Parameter, C.Parameter);
  // The reason is built from the finding and the text together, so it must be given the same text
  // that was parsed; the quote is taken from there.
  EXPECT_EQ(ReasonOf(Got, Text), C.Reason);
}

// The generator names tests after the row, as in NumberTail, instead of its index, so inserting a
// row does not rename the later ones.
INSTANTIATE_TEST_SUITE_P(Kinds, StrictFinding, ::testing::ValuesIn(FindingCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// Texts the strict reading accepts: the renderer's own forms, defaults,
// words and numbers where a keyword takes either, and empty or missing
// parameters.
const char *const CleanTexts[] = {
    ("PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)/HD(1,GPT,8C8CE578-8A3D-4F1C-9935-"
     "896185C32DD3,0x800,0x100000)/\\EFI\\BOOT\\BOOTX64.EFI"),
    "Pci(0x1,)/Pci(,)/Pci()/Sata(0x1,,0x3)",
    "Acpi(PNP0A08,0x0)/AcpiEx(PNP0A03,@@@0000,0x0,A,B,C)/AcpiAdr(0x1,0x2,0x3)",
    "Uart(DEFAULT,DEFAULT,N,1.5)/Uart(9600,7,Even,2)/UartFlowCtrl(None)/UartFlowCtrl(XonXoff)",
    "IPv4(192.168.0.1/24,UDP,DHCP,192.168.0.2,192.168.0.254,255.255.255.0)",
    "IPv6(fe80::1,0x11,StatefulAutoConfigure,::,0x40,fe80::fffe)",
    "iSCSI(iqn.x,0x1,0x0,None,CRC32C,CHAP_BI,reserved)/Ata(Secondary,0x1,0x0)",
    "MAC(001122334455,0x1)/Bluetooth(001122334455)/NVMe(0x1,01-02-03-04-05-06-07-08)",
    "HD(1,MBR,0x12345678,0x800,0x1000)/HD(2,0x5)/BBS(Network,PXE,0x1)/BBS(0x80,x,0x0)",
    "Path(0x7F,0x1,)/Msg(0x1F,01020304)/VenMedia(8C8CE578-8A3D-4F1C-9935-896185C32DD3)",
    "Dns(1.2.3.4,)/Pci(0x0,0x0,)",
    // Empty parameters that stand for a value of their own, and the
    // renderer's 0 where an earlier parameter leaves one unread.
    "UsbClass(,,,,)/iSCSI(t,0x1,0x0,None,None,None,)/AcpiExp(PNP0A03,,a)/AcpiExp(PNP0A03,0,a)",
    "SAS(0x0,0x0,0x0,NoTopology,,,,0x0)/SasEx(0x0,0x0,0x0,NoTopology,0,0,0)/HD(1,0,0,0x800,0x1)",
    "IPv4(1.2.3.4,TCP,Static,5.6.7.8,,)/IPv6(::1,TCP,Static,::2,,)",
};

// The parameter is the bare text, since a clean row has nothing else to expect.
class StrictClean : public FirmwareTestWithParam<const char *> {};

TEST_P(StrictClean, HasNoFinding) {
  const std::u16string Text = Wide(GetParam());
  Findings F = ParseChecked(Text);
  ASSERT_TRUE(F.Path);
  // On failure the message shows the first reason; the check for an empty Items keeps it from
  // indexing a list that stored nothing.
  EXPECT_EQ(F.Count, 0u) << (F.Items.empty() ? "" : ReasonOf(F.Items[0], Text));
}

// With no name generator these tests are numbered by position in CleanTexts, so a new row in the
// middle shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(Texts, StrictClean, ::testing::ValuesIn(CleanTexts));

class StrictReading : public FirmwareTest {};

// Covers how findings combine, which the table cannot show because its rows expect exactly one.
TEST_F(StrictReading, OnlyTheFirstFaultOfANodeAndItsExtraParameters) {
  // Parameter 2 is noted after parameter 5 (the parser converts out of
  // order); the first in text order is reported, then the unread tail, then
  // the next node's own finding.
  const std::u16string Text = Wide("IPv4(1.2.3.4,TCPX,Static,5.6.7.8x,,,9)/Pci(0,zz)");
  Findings F = ParseChecked(Text);
  ASSERT_TRUE(F.Path);
  ASSERT_EQ(F.Count, 3u);
  EXPECT_EQ(ReasonOf(F.Items[0], Text), "parameter 2 of IPv4: 'TCPX' is not a number");
  EXPECT_EQ(ReasonOf(F.Items[1], Text), "parameter 7 of IPv4: '9' is more than IPv4 reads (6)");
  EXPECT_EQ(ReasonOf(F.Items[2], Text), "parameter 2 of Pci: 'zz' is not a number");
}

// Calls the entry point directly instead of through ParseChecked, to control the array and its
// capacity.
TEST_F(StrictReading, CountGoesOnPastTheCapacity) {
  const std::u16string Text = Wide("Pci(z,0)/Pci(z,0)/Pci(z,0)");
  TextFinding One[1] = {};
  // Room for one finding while the text has three. Count must reach 3 with only the first stored,
  // so a caller must not use Count alone as the bound when walking the array.
  TextFindingList List = {One, 1, 0};
  PathFromTextResult R = TextToDevicePathChecked(Text.c_str(), &List);
  ASSERT_NE(R.Path, nullptr);
  // The caller owns the returned path and gives it back to the boot services pool; both calls in
  // this test return one.
  gBS->FreePool(R.Path);
  EXPECT_EQ(List.Count, 3u);
  EXPECT_EQ(One[0].Position, 4u);
  // No array and a capacity of 0 is a valid way to ask only for the number. Count starts at 99 to
  // show that the call resets it instead of adding to it: the result is 3, not 102.
  TextFindingList CountOnly = {nullptr, 0, 99};
  R = TextToDevicePathChecked(Text.c_str(), &CountOnly);
  ASSERT_NE(R.Path, nullptr);
  gBS->FreePool(R.Path);
  EXPECT_EQ(CountOnly.Count, 3u);
}

TEST_F(StrictReading, SingleNodeEntryPoint) {
  const std::u16string Text = Wide("Pci(0x1,0x2x)");
  // Passing false picks the entry point for a single node instead of a whole path.
  Findings F = ParseChecked(Text, false);
  ASSERT_TRUE(F.Path);
  ASSERT_EQ(F.Count, 1u);
  EXPECT_EQ(ReasonOf(F.Items[0], Text), "parameter 2 of Pci: '0x2x' is not a number");
}

// Nope is no known keyword, so no path comes back, yet the finding on zz at offset 6 survives.
// Count stays 1: the failure itself is not added to the list.
TEST_F(StrictReading, FindingsBeforeAFaultAreKept) {
  const std::u16string Text = Wide("Pci(0,zz)/Nope(1)");
  Findings F = ParseChecked(Text);
  EXPECT_FALSE(F.Path);
  ASSERT_EQ(F.Count, 1u);
  EXPECT_EQ(F.Items[0].Position, 6u);
}

TEST_F(StrictReading, ReasonIsCutToTheBuffer) {
  const std::u16string Text = Wide("Pci(zz,0)");
  Findings F = ParseChecked(Text);
  ASSERT_EQ(F.Count, 1u);
  CHAR16 Small[12];
  // The size counts characters including the terminator: 12 leaves room for 11, exactly "parameter
  // 1", with the zero in Small[11]. The return value leaves the terminator out.
  UINTN N = TextFindingReason(&F.Items[0], Text.c_str(), Small, 12);
  EXPECT_EQ(N, 11u);
  EXPECT_EQ(Narrow(Small, N), "parameter 1");
  EXPECT_EQ(Small[11], 0);
  // A null buffer writes nothing and returns 0, even with a nonzero size.
  EXPECT_EQ(TextFindingReason(&F.Items[0], Text.c_str(), nullptr, 12), 0u);
}

// Complements the hand-written rows with volume: 2000 generated paths plus the boot paths, each
// read both ways.
TEST_F(StrictReading, CheckedAndLenientGiveTheSameBytesOnTheCorpora) {
  std::vector<std::string> Texts = corpus::GeneratePaths(2000, 20261223);
  for (const std::string &T : corpus::GenerateBootPaths(500, 5))
    Texts.push_back(T);
  for (const std::string &T : Texts) {
    SCOPED_TRACE(T);
    const std::u16string Text = Wide(T);
    Findings F = ParseChecked(Text);
    BytesOutcome Lenient = ParsePath(T);
    // Both paths are asserted before the comparison, since it dereferences them; the trace above
    // names the text that failed.
    ASSERT_TRUE(Lenient.Path);
    ASSERT_TRUE(F.Path);
    EXPECT_EQ(*F.Path, *Lenient.Path);
    // The corpus is the renderer's own text, which the strict reading takes
    // as it is.
    EXPECT_EQ(F.Count, 0u) << (F.Items.empty() ? "" : ReasonOf(F.Items[0], Text));
  }
}

} // namespace
