// SPDX-License-Identifier: MIT
// The strict reading holds every number to the field it fills: one table
// over the kinds with a number field narrower than 64 bits, each field at
// the largest value it takes (no finding) and one past it (a finding that
// names the field and its range). Narrower ranges than the field's type
// (a PCI device and function, the SAS topology parts) are held at both
// ends. 64-bit fields have no row: a number past them is already refused
// as beyond 64 bits. Beside the table, rows drawn from the corpus
// templates hold every kind's whole-number parameters to their widths.
#include "devicepath/fromtext/NodeParsers.h"
#include "tests/corpus/PathCorpus.h"
#include "tests/devicepath/PathTextSupport.h"
#include "tests/support/FirmwareFixture.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>
#include <set>

namespace {

struct RangeCase {
  const char *Text;
  const char *Reason; // NULL: no finding
  TextFindingKind Kind = TextFindingOutOfRange;
};

#define GUID "8C8CE578-8A3D-4F1C-9935-896185C32DD3"
#define EUI "01-02-03-04-05-06-07-08"

const RangeCase RangeCases[] = {
    // Hardware.
    {"Pci(0x0,0x0)", nullptr},
    {"Pci(0x1F,0x7)", nullptr},
    {"Pci(0x20,0x0)", "parameter 1 of Pci: 0x20 does not fit in Device (0 to 0x1F)"},
    {"Pci(0x100,0x0)", "parameter 1 of Pci: 0x100 does not fit in Device (0 to 0x1F)"},
    {"Pci(0x41F,0x2)", "parameter 1 of Pci: 0x41F does not fit in Device (0 to 0x1F)"},
    {"Pci(0x1F,0x8)", "parameter 2 of Pci: 0x8 does not fit in Function (0 to 0x7)"},
    {"PcCard(0xFF)", nullptr},
    {"PcCard(0x100)", "parameter 1 of PcCard: 0x100 does not fit in FunctionNumber (0 to 0xFF)"},
    {"MemoryMapped(0xFFFFFFFF,0x0,0x0)", nullptr},
    {"MemoryMapped(0x100000000,0x0,0x0)",
     "parameter 1 of MemoryMapped: 0x100000000 does not fit in MemoryType (0 to 0xFFFFFFFF)"},
    {"Ctrl(4294967295)", nullptr},
    {"Ctrl(4294967296)",
     "parameter 1 of Ctrl: 4294967296 does not fit in ControllerNumber (0 to 0xFFFFFFFF)"},
    {"BMC(0xFF,0x0)", nullptr},
    {"BMC(0x100,0x0)", "parameter 1 of BMC: 0x100 does not fit in InterfaceType (0 to 0xFF)"},
    // ACPI: a UID of 32 bits, and an EISA identifier of three letters and
    // four hexadecimal digits.
    {"Acpi(PNPFFFF,0xFFFFFFFF)", nullptr},
    {"Acpi(PNP00501,0)",
     "parameter 1 of Acpi: 'PNP00501' is not an EISA identifier such as PNP0A03",
     TextFindingNotEisaId},
    {"Acpi(PNP0A03,0x100000000)",
     "parameter 2 of Acpi: 0x100000000 does not fit in UID (0 to 0xFFFFFFFF)"},
    {"PciRoot(0xFFFFFFFF)", nullptr},
    {"PciRoot(0x100000000)",
     "parameter 1 of PciRoot: 0x100000000 does not fit in UID (0 to 0xFFFFFFFF)"},
    {"Serial(0x100000000)",
     "parameter 1 of Serial: 0x100000000 does not fit in UID (0 to 0xFFFFFFFF)"},
    {"AcpiEx(PNP0A03,PNP0000,0xFFFFFFFF,a,b,c)", nullptr},
    {"AcpiEx(PNP0A008,PNP0000,0x0,a,b,c)",
     "parameter 1 of AcpiEx: 'PNP0A008' is not an EISA identifier such as PNP0A03",
     TextFindingNotEisaId},
    {"AcpiEx(PNP0A03,PNP00000,0x0,a,b,c)",
     "parameter 2 of AcpiEx: 'PNP00000' is not an EISA identifier such as PNP0A03",
     TextFindingNotEisaId},
    {"AcpiEx(PNP0A03,PNP0000,0x100000000,a,b,c)",
     "parameter 3 of AcpiEx: 0x100000000 does not fit in UID (0 to 0xFFFFFFFF)"},
    {"AcpiExp(PNP0A03,PNP0A030,a)",
     "parameter 2 of AcpiExp: 'PNP0A030' is not an EISA identifier such as PNP0A03",
     TextFindingNotEisaId},
    {"AcpiAdr(0xFFFFFFFF,0xFFFFFFFF)", nullptr},
    {"AcpiAdr(0x1,0x100000000)",
     "parameter 2 of AcpiAdr: 0x100000000 does not fit in ADR (0 to 0xFFFFFFFF)"},
    // Messaging, storage and buses.
    {"Ata(0xFF,0xFF,0xFFFF)", nullptr},
    {"Ata(0x100,Master,0x0)",
     "parameter 1 of Ata: 0x100 does not fit in PrimarySecondary (0 to 0xFF)"},
    {"Ata(Primary,0x100,0x0)", "parameter 2 of Ata: 0x100 does not fit in SlaveMaster (0 to 0xFF)"},
    {"Ata(Primary,Master,0x10000)",
     "parameter 3 of Ata: 0x10000 does not fit in Lun (0 to 0xFFFF)"},
    {"Scsi(0xFFFF,0xFFFF)", nullptr},
    {"Scsi(0x10000,0x0)", "parameter 1 of Scsi: 0x10000 does not fit in Pun (0 to 0xFFFF)"},
    {"Scsi(0x0,0x10000)", "parameter 2 of Scsi: 0x10000 does not fit in Lun (0 to 0xFFFF)"},
    {"USB(0xFF,0xFF)", nullptr},
    {"USB(0x100,0)", "parameter 1 of USB: 0x100 does not fit in ParentPortNumber (0 to 0xFF)"},
    {"USB(0x0,0x100)", "parameter 2 of USB: 0x100 does not fit in InterfaceNumber (0 to 0xFF)"},
    {"I2O(0xFFFFFFFF)", nullptr},
    {"I2O(0x100000000)", "parameter 1 of I2O: 0x100000000 does not fit in Tid (0 to 0xFFFFFFFF)"},
    {"Infiniband(0xFFFFFFFF," GUID ",0x0,0x0,0x0)", nullptr},
    {"Infiniband(0x100000000," GUID ",0x0,0x0,0x0)",
     "parameter 1 of Infiniband: 0x100000000 does not fit in ResourceFlags (0 to 0xFFFFFFFF)"},
    {"SAS(0x0,0x0,0xFFFF,SAS,0,0,0,0xFFFFFFFF)", nullptr},
    {"SAS(0x0,0x0,0x0,SATA,1,3,0x100,0x0)", nullptr},
    {"SAS(0x0,0x0,0x10000,SAS,0,0,0,0x0)",
     "parameter 3 of SAS: 0x10000 does not fit in RelativeTargetPort (0 to 0xFFFF)"},
    {"SAS(0x0,0x0,0x0,SAS,2,0,0,0x0)", "parameter 5 of SAS: 2 does not fit in Location (0 to 0x1)"},
    {"SAS(0x0,0x0,0x0,SAS,0,4,0,0x0)",
     "parameter 6 of SAS: 4 does not fit in Connection (0 to 0x3)"},
    {"SAS(0x0,0x0,0x0,SAS,0,0,0x101,0x0)",
     "parameter 7 of SAS: 0x101 does not fit in DriveBay (0 to 0x100)"},
    {"SAS(0x0,0x0,0x0,SAS,0,0,0,0x100000000)",
     "parameter 8 of SAS: 0x100000000 does not fit in Reserved (0 to 0xFFFFFFFF)"},
    {"SAS(0x0,0x0,0x0,0xFFFF,0,0,0,0x0)", nullptr},
    {"SAS(0x0,0x0,0x0,0x10000,0,0,0,0x0)",
     "parameter 4 of SAS: 0x10000 does not fit in DeviceTopology (0 to 0xFFFF)"},
    {"SasEx(0x0,0x0,0xFFFF,SATA,1,3,0x100)", nullptr},
    {"SasEx(0x0,0x0,0x10000,NoTopology,0,0,0)",
     "parameter 3 of SasEx: 0x10000 does not fit in RelativeTargetPort (0 to 0xFFFF)"},
    {"SasEx(0x0,0x0,0x0,SAS,0,0,257)",
     "parameter 7 of SasEx: 257 does not fit in DriveBay (0 to 0x100)"},
    {"NVMe(0xFFFFFFFF," EUI ")", nullptr},
    {"NVMe(0x100000000," EUI ")",
     "parameter 1 of NVMe: 0x100000000 does not fit in NamespaceId (0 to 0xFFFFFFFF)"},
    {"UFS(0xFF,0xFF)", nullptr},
    {"UFS(0x100,0x0)", "parameter 1 of UFS: 0x100 does not fit in Pun (0 to 0xFF)"},
    {"UFS(0x0,0x100)", "parameter 2 of UFS: 0x100 does not fit in Lun (0 to 0xFF)"},
    {"SD(0xFF)", nullptr},
    {"SD(0x100)", "parameter 1 of SD: 0x100 does not fit in SlotNumber (0 to 0xFF)"},
    {"eMMC(0xFF)", nullptr},
    {"eMMC(0x100)", "parameter 1 of eMMC: 0x100 does not fit in SlotNumber (0 to 0xFF)"},
    // Messaging, network, serial, USB and wireless.
    {"MAC(0011223344556677889900112233445566778899001122334455667788990011,0xFF)", nullptr},
    {"MAC(001122334455,0x100)", "parameter 2 of MAC: 0x100 does not fit in IfType (0 to 0xFF)"},
    {"IPv4(1.2.3.4,0xFFFF,Static,5.6.7.8)", nullptr},
    {"IPv4(1.2.3.4,0x10000,Static,5.6.7.8)",
     "parameter 2 of IPv4: 0x10000 does not fit in Protocol (0 to 0xFFFF)"},
    {"IPv6(::1,0xFFFF,Static,::2,0xFF,::3)", nullptr},
    {"IPv6(::1,0x10000,Static,::2)",
     "parameter 2 of IPv6: 0x10000 does not fit in Protocol (0 to 0xFFFF)"},
    {"IPv6(::1,TCP,Static,::2,0x100,::3)",
     "parameter 5 of IPv6: 0x100 does not fit in PrefixLength (0 to 0xFF)"},
    {"Uart(115200,0xFF,0xFF,0xFF)", nullptr},
    {"Uart(115200,0x100,N,1)", "parameter 2 of Uart: 0x100 does not fit in DataBits (0 to 0xFF)"},
    {"Uart(115200,8,0x100,1)", "parameter 3 of Uart: 0x100 does not fit in Parity (0 to 0xFF)"},
    {"Uart(115200,8,N,0x100)", "parameter 4 of Uart: 0x100 does not fit in StopBits (0 to 0xFF)"},
    {"UsbClass(0xFFFF,0xFFFF,0xFF,0xFF,0xFF)", nullptr},
    {"UsbClass(0x10000,0x0,0x0,0x0,0x0)",
     "parameter 1 of UsbClass: 0x10000 does not fit in VendorId (0 to 0xFFFF)"},
    {"UsbClass(0x0,0x10000,0x0,0x0,0x0)",
     "parameter 2 of UsbClass: 0x10000 does not fit in ProductId (0 to 0xFFFF)"},
    {"UsbClass(0x0,0x0,0x100,0x0,0x0)",
     "parameter 3 of UsbClass: 0x100 does not fit in DeviceClass (0 to 0xFF)"},
    {"UsbHID(0x0,0x0,0x100,0x0)",
     "parameter 3 of UsbHID: 0x100 does not fit in DeviceSubClass (0 to 0xFF)"},
    {"UsbDeviceFirmwareUpdate(0x0,0x0,0x100)",
     "parameter 3 of UsbDeviceFirmwareUpdate: 0x100 does not fit in DeviceProtocol (0 to 0xFF)"},
    {"UsbWwid(0xFFFF,0xFFFF,0xFFFF,\"a\")", nullptr},
    {"UsbWwid(0x10000,0x0,0x0,\"a\")",
     "parameter 1 of UsbWwid: 0x10000 does not fit in VendorId (0 to 0xFFFF)"},
    {"UsbWwid(0x0,0x0,0x10000,\"a\")",
     "parameter 3 of UsbWwid: 0x10000 does not fit in InterfaceNumber (0 to 0xFFFF)"},
    {"Unit(255)", nullptr},
    {"Unit(903)", "parameter 1 of Unit: 903 does not fit in Lun (0 to 0xFF)"},
    {"iSCSI(t,0xFFFF,0x0,None,None,None,TCP)", nullptr},
    {"iSCSI(t,0x10000,0x0,None,None,None,TCP)",
     "parameter 2 of iSCSI: 0x10000 does not fit in TargetPortalGroupTag (0 to 0xFFFF)"},
    {"Vlan(65535)", nullptr},
    {"Vlan(0x10000)", "parameter 1 of Vlan: 0x10000 does not fit in VlanId (0 to 0xFFFF)"},
    {"BluetoothLE(001122334455,0xFF)", nullptr},
    {"BluetoothLE(001122334455,0x100)",
     "parameter 2 of BluetoothLE: 0x100 does not fit in AddressType (0 to 0xFF)"},
    {"Sata(0xFFFF,0xFFFF,0xFFFF)", nullptr},
    {"Sata(0x10000,0x0,0x0)",
     "parameter 1 of Sata: 0x10000 does not fit in HBAPortNumber (0 to 0xFFFF)"},
    {"Sata(0x0,0x10000,0x0)",
     "parameter 2 of Sata: 0x10000 does not fit in PortMultiplierPortNumber (0 to 0xFFFF)"},
    {"Sata(0x0,0xFFFF,0x10000)", "parameter 3 of Sata: 0x10000 does not fit in Lun (0 to 0xFFFF)"},
    // Media and BBS.
    {"HD(0xFFFFFFFF,MBR,0xFFFFFFFF,0x800,0x1000)", nullptr},
    {"HD(0x100000000,GPT," GUID ",0x800,0x1000)",
     "parameter 1 of HD: 0x100000000 does not fit in PartitionNumber (0 to 0xFFFFFFFF)"},
    {"HD(1,MBR,0x132345678,0x800,0x1000000)",
     "parameter 3 of HD: 0x132345678 does not fit in Signature (0 to 0xFFFFFFFF)"},
    {"HD(1,0xFF,0,0x800,0x1000)", nullptr},
    {"HD(1,0x100,0,0x800,0x1000)",
     "parameter 2 of HD: 0x100 does not fit in SignatureType (0 to 0xFF)"},
    {"CDROM(0xFFFFFFFF,0x0,0x0)", nullptr},
    {"CDROM(0x100000000,0x0,0x0)",
     "parameter 1 of CDROM: 0x100000000 does not fit in BootEntry (0 to 0xFFFFFFFF)"},
    {"RamDisk(0x0,0x0,0xFFFF," GUID ")", nullptr},
    {"RamDisk(0x0,0x0,0x10000," GUID ")",
     "parameter 3 of RamDisk: 0x10000 does not fit in Instance (0 to 0xFFFF)"},
    {"VirtualCD(0x0,0x0,65536)",
     "parameter 3 of VirtualCD: 65536 does not fit in Instance (0 to 0xFFFF)"},
    {"BBS(0xFFFF,a,0xFFFF)", nullptr},
    {"BBS(0x10000,a,0x0)", "parameter 1 of BBS: 0x10000 does not fit in DeviceType (0 to 0xFFFF)"},
    {"BBS(HD,a,0x10000)", "parameter 3 of BBS: 0x10000 does not fit in StatusFlag (0 to 0xFFFF)"},
    // Generic nodes: the header's Type and SubType.
    {"Path(0xFF,0xFF,00)", nullptr},
    {"Path(0x100,0x1,00)", "parameter 1 of Path: 0x100 does not fit in Type (0 to 0xFF)"},
    {"Path(0x1,0x101,00)", "parameter 2 of Path: 0x101 does not fit in SubType (0 to 0xFF)"},
    {"HardwarePath(0x100,00)",
     "parameter 1 of HardwarePath: 0x100 does not fit in SubType (0 to 0xFF)"},
    {"Msg(256,00)", "parameter 1 of Msg: 256 does not fit in SubType (0 to 0xFF)"},
};

#undef GUID
#undef EUI

class StrictRange : public FirmwareTestWithParam<RangeCase> {};

TEST_P(StrictRange, NumberIsHeldToItsField) {
  const RangeCase &C = GetParam();
  const std::u16string Text = Wide(C.Text);
  Findings F = ParseChecked(Text);
  ASSERT_TRUE(F.Path);
  EXPECT_EQ(*F.Path, *ParsePath(C.Text).Path) << "checked and lenient bytes differ";
  if (C.Reason == nullptr) {
    EXPECT_EQ(F.Count, 0u) << (F.Items.empty() ? "" : ReasonOf(F.Items[0], Text));
    return;
  }
  ASSERT_EQ(F.Count, 1u);
  const TextFinding &Got = F.Items[0];
  EXPECT_EQ(Got.Kind, C.Kind);
  EXPECT_EQ(ReasonOf(Got, Text), C.Reason);
  // The finding spans the parameter its reason quotes.
  const std::string Param = std::string(C.Text).substr(Got.Position, Got.Length);
  const std::string Shown =
      Got.Kind == TextFindingOutOfRange ? Param + " does not fit" : "'" + Param + "'";
  EXPECT_NE(std::string(C.Reason).find(": " + Shown), std::string::npos)
      << "position " << Got.Position << ", length " << Got.Length;
}

INSTANTIATE_TEST_SUITE_P(Fields, StrictRange, ::testing::ValuesIn(RangeCases));

// Rows drawn from the corpus templates, so that a new kind's number fields
// are held to their widths without rows of their own here: a parameter that
// is a whole {h8}, {h16}, {h32}, {d8} or {d16} placeholder takes the largest
// value of that width without a finding, and one more with exactly one
// finding, out of range, on that parameter. The other placeholders are
// filled as the corpus fills them, from a fixed seed.
struct NumberPlaceholder {
  const char *Name;
  std::uint64_t Max;
  bool Hex;
};

const NumberPlaceholder NumberPlaceholders[] = {
    {"{h8}", 0xFF, true},  {"{h16}", 0xFFFF, true},  {"{h32}", 0xFFFFFFFF, true},
    {"{d8}", 0xFF, false}, {"{d16}", 0xFFFF, false},
};

std::string NumberText(std::uint64_t Value, bool Hex) {
  char Text[24];
  std::snprintf(Text, sizeof(Text), Hex ? "0x%llX" : "%llu",
                static_cast<unsigned long long>(Value));
  return Text;
}

struct DerivedRow {
  std::string Keyword;
  std::string Text;
  unsigned Param;       // 1-based
  std::size_t Position; // of the parameter in Text
  std::uint64_t Max;    // of its field
  bool Hex;             // written in hexadecimal
  bool Over;            // Text holds Max + 1
};

// The rows of one template: for each whole number placeholder, the text
// with it at its width's largest value and one past it.
std::vector<DerivedRow> RowsOf(const std::string &Template, std::mt19937_64 &Rng) {
  std::vector<DerivedRow> Rows;
  const std::size_t Open = Template.find('(');
  if (Open == std::string::npos) // a file path: no keyword, no parameters
    return Rows;
  const std::string Keyword = Template.substr(0, Open);
  // Template parameters, split at the commas between the parentheses.
  std::vector<std::string> Params;
  std::size_t Start = Open + 1;
  for (std::size_t I = Start; I < Template.size(); ++I)
    if (Template[I] == ',' || I + 1 == Template.size()) {
      Params.push_back(Template.substr(Start, I - Start));
      Start = I + 1;
    }
  for (std::size_t Target = 0; Target < Params.size(); ++Target)
    for (const NumberPlaceholder &P : NumberPlaceholders) {
      if (Params[Target] != P.Name)
        continue;
      for (const bool Over : {false, true}) {
        DerivedRow Row{Keyword, Keyword + "(", static_cast<unsigned>(Target + 1), 0, P.Max,
                       P.Hex,   Over};
        for (std::size_t I = 0; I < Params.size(); ++I) {
          if (I != 0)
            Row.Text += ",";
          if (I == Target) {
            Row.Position = Row.Text.size();
            Row.Text += NumberText(P.Max + Over, P.Hex);
          } else {
            Row.Text += corpus::Instantiate(Params[I], Rng);
          }
        }
        Row.Text += ")";
        Rows.push_back(Row);
      }
    }
  return Rows;
}

std::vector<DerivedRow> DerivedRows() {
  std::mt19937_64 Rng(30);
  std::vector<DerivedRow> Rows;
  for (const corpus::NodeTemplate &T : corpus::NodeTemplates())
    for (DerivedRow &Row : RowsOf(T.Template, Rng))
      Rows.push_back(std::move(Row));
  return Rows;
}

class StrictRangeTemplates : public FirmwareTest {};

TEST_F(StrictRangeTemplates, EveryWholeNumberPlaceholderIsHeldToItsWidth) {
  const std::vector<DerivedRow> Rows = DerivedRows();
  ASSERT_FALSE(Rows.empty());
  for (const DerivedRow &Row : Rows) {
    SCOPED_TRACE(Row.Text);
    const std::u16string Text = Wide(Row.Text);
    Findings F = ParseChecked(Text);
    ASSERT_TRUE(F.Path);
    if (!Row.Over) {
      EXPECT_EQ(F.Count, 0u) << (F.Items.empty() ? "" : ReasonOf(F.Items[0], Text));
      continue;
    }
    ASSERT_EQ(F.Count, 1u);
    const TextFinding &Got = F.Items[0];
    EXPECT_EQ(Got.Kind, TextFindingOutOfRange);
    EXPECT_EQ(Got.Position, Row.Position);
    const std::string Reason = ReasonOf(Got, Text);
    const std::string Opening = "parameter " + std::to_string(Row.Param) + " of " + Row.Keyword +
                                ": " + NumberText(Row.Max + 1, Row.Hex) + " does not fit in ";
    EXPECT_EQ(Reason.substr(0, Opening.size()), Opening);
    const std::string Closing = "(0 to " + NumberText(Row.Max, true) + ")";
    EXPECT_EQ(Reason.substr(Reason.size() - std::min(Reason.size(), Closing.size())), Closing)
        << Reason;
  }
}

// Keywords with no row above and no corpus template: parsers of keywords
// that have rows (the USB class keywords, the generic keywords).
const char16_t *const WithoutRows[] = {
    u"UsbAudio",      u"UsbCDCControl",         u"UsbImage", u"UsbPrinter",    u"UsbHub",
    u"UsbCDCData",    u"UsbSmartCard",          u"UsbVideo", u"UsbDiagnostic", u"UsbWireless",
    u"UsbIrdaBridge", u"UsbTestAndMeasurement", u"AcpiPath", u"MediaPath",     u"BbsPath",
};

TEST(StrictRangeTable, EveryKeywordHasRowsOrIsListedWithoutThem) {
  std::set<std::u16string> Covered(std::begin(WithoutRows), std::end(WithoutRows));
  for (const RangeCase &C : RangeCases) {
    const std::string Text = C.Text;
    Covered.insert(Wide(Text.substr(0, Text.find('('))));
  }
  // A keyword with a corpus template is covered by it: the template says
  // which parameters are narrow numbers, and its rows above hold them.
  for (const corpus::NodeTemplate &T : corpus::NodeTemplates()) {
    const std::string Text = T.Template;
    if (Text.find('(') != std::string::npos)
      Covered.insert(Wide(Text.substr(0, Text.find('('))));
  }
  std::set<std::u16string> Keywords;
  for (UINTN I = 0; I < NodeFromTextEntryCount; ++I)
    Keywords.insert(NodeFromTextTable[I].Keyword);
  EXPECT_EQ(Covered, Keywords);
}

} // namespace
