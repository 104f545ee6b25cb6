// SPDX-License-Identifier: MIT
// The keyword table: every keyword held once, spelled exactly, wired to a
// parser that builds the node kind the keyword names.
#include "tests/devicepath/fromtext/ParseCase.h"

#include "tests/support/FirmwareFixture.h"

#include <set>
#include <string>

namespace {

// Every keyword, with the Type and SubType of the node its parser builds
// from the text given; the generic keywords take them from that text.
struct KeywordRow {
  std::u16string_view Keyword;
  std::uint8_t Type;
  std::uint8_t SubType;
  std::u16string_view Params = u"";
};

const KeywordRow KeywordRows[] = {
    {u"Path", 0x7F, 0x01, u"0x7F,1"},
    {u"HardwarePath", 0x01, 0x09, u"9"},
    {u"Pci", 0x01, 0x01},
    {u"PcCard", 0x01, 0x02},
    {u"MemoryMapped", 0x01, 0x03},
    {u"VenHw", 0x01, 0x04},
    {u"Ctrl", 0x01, 0x05},
    {u"BMC", 0x01, 0x06},
    {u"AcpiPath", 0x02, 0x09, u"9"},
    {u"Acpi", 0x02, 0x01},
    {u"PciRoot", 0x02, 0x01},
    {u"PcieRoot", 0x02, 0x01},
    {u"Floppy", 0x02, 0x01},
    {u"Keyboard", 0x02, 0x01},
    {u"Serial", 0x02, 0x01},
    {u"ParallelPort", 0x02, 0x01},
    {u"AcpiEx", 0x02, 0x02},
    {u"AcpiExp", 0x02, 0x02},
    {u"AcpiAdr", 0x02, 0x03},
    {u"Msg", 0x03, 0x09, u"9"},
    {u"Ata", 0x03, 0x01},
    {u"Scsi", 0x03, 0x02},
    {u"Fibre", 0x03, 0x03},
    {u"FibreEx", 0x03, 0x15},
    {u"I1394", 0x03, 0x04},
    {u"USB", 0x03, 0x05},
    {u"I2O", 0x03, 0x06},
    {u"Infiniband", 0x03, 0x09},
    {u"VenMsg", 0x03, 0x0A},
    {u"VenPcAnsi", 0x03, 0x0A},
    {u"VenVt100", 0x03, 0x0A},
    {u"VenVt100Plus", 0x03, 0x0A},
    {u"VenUtf8", 0x03, 0x0A},
    {u"UartFlowCtrl", 0x03, 0x0A},
    {u"SAS", 0x03, 0x0A},
    {u"SasEx", 0x03, 0x16},
    {u"NVMe", 0x03, 0x17},
    {u"UFS", 0x03, 0x19},
    {u"SD", 0x03, 0x1A},
    {u"eMMC", 0x03, 0x1D},
    {u"DebugPort", 0x03, 0x0A},
    {u"MAC", 0x03, 0x0B},
    {u"IPv4", 0x03, 0x0C},
    {u"IPv6", 0x03, 0x0D},
    {u"Uart", 0x03, 0x0E},
    {u"UsbClass", 0x03, 0x0F},
    {u"UsbAudio", 0x03, 0x0F},
    {u"UsbCDCControl", 0x03, 0x0F},
    {u"UsbHID", 0x03, 0x0F},
    {u"UsbImage", 0x03, 0x0F},
    {u"UsbPrinter", 0x03, 0x0F},
    {u"UsbMassStorage", 0x03, 0x0F},
    {u"UsbHub", 0x03, 0x0F},
    {u"UsbCDCData", 0x03, 0x0F},
    {u"UsbSmartCard", 0x03, 0x0F},
    {u"UsbVideo", 0x03, 0x0F},
    {u"UsbDiagnostic", 0x03, 0x0F},
    {u"UsbWireless", 0x03, 0x0F},
    {u"UsbDeviceFirmwareUpdate", 0x03, 0x0F},
    {u"UsbIrdaBridge", 0x03, 0x0F},
    {u"UsbTestAndMeasurement", 0x03, 0x0F},
    {u"UsbWwid", 0x03, 0x10},
    {u"Unit", 0x03, 0x11},
    {u"iSCSI", 0x03, 0x13},
    {u"Vlan", 0x03, 0x14},
    {u"Dns", 0x03, 0x1F, u"1.2.3.4"}, // an empty list gives no node
    {u"Uri", 0x03, 0x18},
    {u"Bluetooth", 0x03, 0x1B},
    {u"Wi-Fi", 0x03, 0x1C},
    {u"BluetoothLE", 0x03, 0x1E},
    {u"MediaPath", 0x04, 0x09, u"9"},
    {u"HD", 0x04, 0x01},
    {u"CDROM", 0x04, 0x02},
    {u"VenMedia", 0x04, 0x03},
    {u"Media", 0x04, 0x05},
    {u"Fv", 0x04, 0x07},
    {u"FvFile", 0x04, 0x06},
    {u"Offset", 0x04, 0x08},
    {u"RamDisk", 0x04, 0x09},
    {u"VirtualDisk", 0x04, 0x09},
    {u"VirtualCD", 0x04, 0x09},
    {u"PersistentVirtualDisk", 0x04, 0x09},
    {u"PersistentVirtualCD", 0x04, 0x09},
    {u"BbsPath", 0x05, 0x09, u"9"},
    {u"BBS", 0x05, 0x01},
    {u"Sata", 0x03, 0x12},
};

// The table's order is its lookup order only: what matters is that it holds
// exactly these keywords, each once, and ends in the terminator.
TEST(NodeFromTextTable, HoldsEveryKeywordOnceThenTheTerminator) {
  std::set<std::u16string_view> Expected;
  for (const KeywordRow &Row : KeywordRows)
    Expected.insert(Row.Keyword);
  std::set<std::u16string_view> Held;
  std::size_t Index = 0;
  for (; Index < NodeFromTextEntryCount && NodeFromTextTable[Index].Keyword != nullptr; ++Index) {
    SCOPED_TRACE(Narrow(NodeFromTextTable[Index].Keyword));
    EXPECT_TRUE(Held.insert(NodeFromTextTable[Index].Keyword).second) << "keyword held twice";
    EXPECT_NE(NodeFromTextTable[Index].Parser, nullptr);
  }
  EXPECT_EQ(Held, Expected);
  ASSERT_EQ(Index, NodeFromTextEntryCount);
  EXPECT_EQ(NodeFromTextTable[Index].Keyword, nullptr);
  EXPECT_EQ(NodeFromTextTable[Index].Parser, nullptr);
}

class KeywordWiring : public FirmwareTest {};

// Keywords that begin other keywords (Pci, PciRoot; Fv, FvFile; ...) each
// reach their own parser.
TEST_F(KeywordWiring, EachKeywordBuildsItsKind) {
  std::set<std::u16string_view> Seen;
  for (const KeywordRow &Row : KeywordRows) {
    SCOPED_TRACE(Narrow(Row.Keyword));
    EXPECT_TRUE(Seen.insert(Row.Keyword).second) << "keyword listed twice";
    NodeParser Parser = FindParser(Row.Keyword);
    ASSERT_NE(Parser, nullptr) << "keyword not in the table";
    ParseOutcome Outcome = RunParser(Parser, Row.Params);
    ASSERT_TRUE(Outcome.Node.has_value());
    EXPECT_EQ((*Outcome.Node)[0], Row.Type);
    EXPECT_EQ((*Outcome.Node)[1], Row.SubType);
  }
}

// The lookup the walker uses finds every keyword by its whole text, and
// nothing for a part of one, a longer word, another case or a text that does
// not start with a letter.
TEST(NodeFromTextTable, LookupFindsWholeKeywordsOnly) {
  for (const KeywordRow &Row : KeywordRows) {
    SCOPED_TRACE(Narrow(Row.Keyword));
    const NodeFromTextEntry *Entry = FindNodeKeyword(Row.Keyword.data(), Row.Keyword.size());
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(std::u16string_view(Entry->Keyword), Row.Keyword);
    EXPECT_EQ(Entry->Parser, FindParser(Row.Keyword));
  }
  for (std::u16string_view Other :
       {u"",         u"P",    u"Pc",   u"PciR", u"Pcie", u"FvFil", u"UsbC",  u"Usb",
        u"PciRoot2", u"HDD",  u"pci",  u"PCI",  u"emmc", u"WiFi",  u"Wi-fi", u"iscsi",
        u"Bbs",      u"1Pci", u"@Pci", u"{",    u"~",    u"\u00e9"}) {
    SCOPED_TRACE(Narrow(Other));
    EXPECT_EQ(FindNodeKeyword(Other.data(), Other.size()), nullptr);
  }
}

TEST(NodeFromTextTable, KeywordsAreCaseSensitive) {
  for (std::u16string_view Other : {u"pci", u"PCI", u"emmc", u"WiFi", u"Wi-fi", u"iscsi", u"Bbs"})
    EXPECT_EQ(FindParser(Other), nullptr);
}

} // namespace
