// SPDX-License-Identifier: MIT
// Messaging nodes at the 16-bit Length limit, the URI that bounds itself, and
// every allocation failing in turn.
#include "tests/devicepath/fromtext/MessagingCase.h"

#include <algorithm>
#include <string>

namespace {

std::u16string DnsList(std::size_t Entries) {
  std::u16string Text;
  for (std::size_t I = 0; I < Entries; ++I)
    Text += I ? u",10.0.0.1" : u"10.0.0.1";
  return Text;
}

// Texts sized by a count of variable-part units; Largest is the count whose
// node is the longest that fits, and Largest + 1 must not be built.
struct LimitCase {
  const char *Name;
  std::u16string_view Keyword;
  std::u16string (*TextFor)(std::size_t Units);
  std::size_t Largest;
  std::size_t LargestLength;
  std::size_t LastUnitOffset; // where the variable part's last unit begins
  std::uint8_t LastUnitByte;
};

const LimitCase LimitCases[] = {
    {"VenMsg data bytes", u"VenMsg",
     [](std::size_t Bytes) { return std::u16string(SAMPLE_GUID u",") + Repeat(2 * Bytes, u'B'); },
     65535 - 20, 65535, 65534, 0xBB},
    {"UsbWwid serial characters", u"UsbWwid",
     [](std::size_t Chars) { return u"1,2,3," + Repeat(Chars, u's'); }, 32762, 65534, 65532, 's'},
    {"UsbWwid quoted serial characters", u"UsbWwid",
     [](std::size_t Chars) { return u"1,2,3,\"" + Repeat(Chars, u's') + u"\""; }, 32762, 65534,
     65532, 's'},
    {"iSCSI name characters", u"iSCSI",
     [](std::size_t Chars) { return Repeat(Chars, u'n') + u",1,2"; }, 65535 - 19, 65535, 65533,
     'n'},
    {"Dns entries", u"Dns", DnsList, 4095, 5 + 16 * 4095, 5 + 16 * 4094, 10},
};

class NodeLengthLimit : public FirmwareTest {};

TEST_F(NodeLengthLimit, LargestNodeIsBuiltAndOneMoreIsRefused) {
  for (const LimitCase &Case : LimitCases) {
    SCOPED_TRACE(Case.Name);
    NodeParser Parser = FindParser(Case.Keyword);
    ASSERT_NE(Parser, nullptr);

    ParseOutcome Fits = RunParser(Parser, Case.TextFor(Case.Largest));
    ASSERT_TRUE(Fits.Node.has_value());
    EXPECT_EQ(Fits.Node->size(), Case.LargestLength);
    EXPECT_EQ(Fits.BlockSize, Case.LargestLength);
    EXPECT_EQ((*Fits.Node)[Case.LastUnitOffset], Case.LastUnitByte);

    // Just past the limit, and far past it (where a 16-bit sum would wrap
    // to a small node): NULL, and no node allocated.
    for (std::size_t Units : {Case.Largest + 1, Case.Largest + 0x10000}) {
      const std::size_t Before = Fw.Pool().Allocations;
      EXPECT_FALSE(RunParser(Parser, Case.TextFor(Units)).Node.has_value()) << Units;
      EXPECT_EQ(Fw.Pool().Allocations - Before, 0u) << Units;
      EXPECT_EQ(Fw.Pool().LiveBlocks, 0u);
    }
  }
}

TEST_F(NodeLengthLimit, UriKeepsItsFirst65531Characters) {
  // Distinct characters at the cut show exactly where it falls.
  std::u16string Text = Repeat(65530, u'a') + u"bc" + Repeat(70000 - 65532, u'd');
  ASSERT_EQ(Text.size(), 70000u);
  ParseOutcome Outcome = RunParser(FindParser(u"Uri"), Text);
  ASSERT_TRUE(Outcome.Node.has_value());
  const Bytes &Node = *Outcome.Node;
  ASSERT_EQ(Node.size(), 65535u);
  EXPECT_EQ(Outcome.BlockSize, 65535u);
  EXPECT_EQ(HexDump(Bytes(Node.begin(), Node.begin() + 4)), "03 18 FF FF");
  EXPECT_EQ(Node[4], 'a');
  EXPECT_EQ(Node[65533], 'a');
  EXPECT_EQ(Node[65534], 'b');
  EXPECT_EQ(std::count(Node.begin() + 4, Node.end(), 'a'), 65530);
}

TEST_F(NodeLengthLimit, UriJustUnderTheBoundIsWhole) {
  ParseOutcome Outcome = RunParser(FindParser(u"Uri"), Repeat(65530, u'u'));
  ASSERT_TRUE(Outcome.Node.has_value());
  EXPECT_EQ(Outcome.Node->size(), 65534u);
  EXPECT_EQ(Outcome.Node->back(), 'u');
}

// --- Allocation failures ---------------------------------------------------

struct SweepCase {
  std::u16string_view Keyword;
  std::u16string_view Params;
  std::size_t Allocations;
};

const SweepCase SweepCases[] = {
    {u"Ata", u"Secondary,Slave,5", 1},
    {u"Scsi", u"1,2", 1},
    {u"Fibre", u"1,2", 1},
    {u"FibreEx", u"1,2", 1},
    {u"I1394", u"1", 1},
    {u"USB", u"1,2", 1},
    {u"I2O", u"1", 1},
    {u"Infiniband", u"1," SAMPLE_GUID u",1,2,3", 1},
    {u"VenMsg", SAMPLE_GUID u",AB", 1},
    {u"VenPcAnsi", u"", 1},
    {u"VenVt100", u"", 1},
    {u"VenVt100Plus", u"", 1},
    {u"VenUtf8", u"", 1},
    {u"UartFlowCtrl", u"Hardware", 1},
    {u"SAS", u"1,2,3,SAS,External,Expanded,3,4", 1},
    {u"SasEx", u"1,2,3,SATA,Internal,Direct,0", 1},
    {u"NVMe", u"1,01-02", 1},
    {u"UFS", u"1,2", 1},
    {u"SD", u"1", 1},
    {u"eMMC", u"1", 1},
    {u"DebugPort", u"", 1},
    {u"MAC", u"001122334455,1", 1},
    {u"IPv4", u"1.2.3.4,TCP,Static,5.6.7.8,1.1.1.1,255.0.0.0", 1},
    {u"IPv6", u"::1,UDP,Static,::2,64,::3", 1},
    {u"Uart", u"DEFAULT,DEFAULT,N,1", 1},
    {u"UsbClass", u"1,2,3,4,5", 1},
    {u"UsbAudio", u"1,2,3,4", 1},
    {u"UsbCDCControl", u"1,2,3,4", 1},
    {u"UsbHID", u"1,2,3,4", 1},
    {u"UsbImage", u"1,2,3,4", 1},
    {u"UsbPrinter", u"1,2,3,4", 1},
    {u"UsbMassStorage", u"1,2,3,4", 1},
    {u"UsbHub", u"1,2,3,4", 1},
    {u"UsbCDCData", u"1,2,3,4", 1},
    {u"UsbSmartCard", u"1,2,3,4", 1},
    {u"UsbVideo", u"1,2,3,4", 1},
    {u"UsbDiagnostic", u"1,2,3,4", 1},
    {u"UsbWireless", u"1,2,3,4", 1},
    {u"UsbDeviceFirmwareUpdate", u"1,2,3", 1},
    {u"UsbIrdaBridge", u"1,2,3", 1},
    {u"UsbTestAndMeasurement", u"1,2,3", 1},
    {u"UsbWwid", u"1,2,3,\"ABC\"", 1},
    {u"Unit", u"1", 1},
    {u"iSCSI", u"iqn.x,1,2,CRC32C,None,CHAP_UNI,TCP", 1},
    {u"Vlan", u"1", 1},
    {u"Dns", u"1.2.3.4,5.6.7.8", 1},
    {u"Uri", u"http://a/b", 1},
    {u"Bluetooth", u"001122334455", 1},
    {u"Wi-Fi", u"net", 1},
    {u"BluetoothLE", u"001122334455,1", 1},
};

class AllocationFailure : public FirmwareTest {};

// Each allocation a parse makes is failed in turn: the parser returns NULL
// and leaves no block behind. With every allocation allowed it succeeds.
TEST_F(AllocationFailure, EveryAllocationFailingGivesNullAndLeaksNothing) {
  for (const SweepCase &Case : SweepCases) {
    SCOPED_TRACE(Narrow(Case.Keyword));
    EXPECT_EQ(SweepParser(Fw, Case.Keyword, Case.Params), Case.Allocations);
  }
  Fw.ClearAllocationFaults();
}

} // namespace
