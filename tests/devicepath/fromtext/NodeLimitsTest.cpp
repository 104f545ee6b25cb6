// SPDX-License-Identifier: MIT
// Variable-length nodes at the 16-bit Length limit, and every allocation
// failing in turn.
#include "tests/devicepath/fromtext/ParseCase.h"

#include "tests/support/FirmwareFixture.h"

#include <string>

namespace {

// The parameter text of a node whose Length would be exactly Length: the
// largest that fits (65535) must be built, one byte more must not be.
struct LimitCase {
  const char *Name;
  std::u16string_view Keyword;
  std::u16string (*TextFor)(std::size_t Length);
};

const LimitCase LimitCases[] = {
    {"HardwarePath", u"HardwarePath",
     [](std::size_t Length) { return u"1," + Repeat(2 * (Length - 4), u'A'); }},
    {"HardwarePath odd digit", u"HardwarePath",
     [](std::size_t Length) { return u"1," + Repeat(2 * (Length - 4) + 1, u'A'); }},
    {"VenHw", u"VenHw",
     [](std::size_t Length) {
       return std::u16string(SAMPLE_GUID u",") + Repeat(2 * (Length - 20), u'B');
     }},
    {"VenHw odd digits round up", u"VenHw",
     [](std::size_t Length) {
       return std::u16string(SAMPLE_GUID u",") + Repeat(2 * (Length - 20) - 1, u'B');
     }},
    {"VenMedia", u"VenMedia",
     [](std::size_t Length) {
       return std::u16string(SAMPLE_GUID u",") + Repeat(2 * (Length - 20), u'C');
     }},
    {"AcpiEx three strings", u"AcpiEx",
     [](std::size_t Length) {
       const std::size_t Third = (Length - 19) / 3;
       return u"PNP0A03,PNP0A03,0," + Repeat(Third, u'h') + u"," + Repeat(Third, u'c') + u"," +
              Repeat(Length - 19 - 2 * Third, u'u');
     }},
    {"AcpiExp", u"AcpiExp",
     [](std::size_t Length) { return u"PNP0A03,0," + Repeat(Length - 19, u'u'); }},
    {"BBS", u"BBS", [](std::size_t Length) { return u"HD," + Repeat(Length - 9, u'd') + u",1"; }},
};

class NodeLengthLimit : public FirmwareTest {};

TEST_F(NodeLengthLimit, LargestNodeIsBuiltAndOneMoreIsRefused) {
  for (const LimitCase &Case : LimitCases) {
    SCOPED_TRACE(Case.Name);
    NodeParser Parser = FindParser(Case.Keyword);
    ASSERT_NE(Parser, nullptr);

    ParseOutcome Fits = RunParser(Parser, Case.TextFor(0xFFFF));
    ASSERT_TRUE(Fits.Node.has_value());
    EXPECT_EQ(Fits.Node->size(), 0xFFFFu);
    EXPECT_EQ(Fits.BlockSize, 0xFFFFu);

    // One byte too many, and far too many: nothing allocated, NULL.
    for (std::size_t Length : {std::size_t{0x10000}, std::size_t{0x30000}}) {
      const std::size_t Before = Fw.Pool().Allocations;
      ParseOutcome TooLong = RunParser(Parser, Case.TextFor(Length));
      EXPECT_FALSE(TooLong.Node.has_value()) << "Length " << Length;
      EXPECT_EQ(Fw.Pool().Allocations, Before) << "Length " << Length;
    }
  }
}

std::u16string AdrList(std::size_t Count) {
  std::u16string Text;
  for (std::size_t I = 0; I < Count; ++I)
    Text += I ? u",7" : u"7";
  return Text;
}

TEST_F(NodeLengthLimit, AcpiAdrStopsGrowingBeforeLengthWraps) {
  // 16382 values make Length 65532; the next one would need 65536.
  ParseOutcome Fits = RunParser(ParseAcpiAdr, AdrList(16382));
  ASSERT_TRUE(Fits.Node.has_value());
  ASSERT_EQ(Fits.Node->size(), 65532u);
  EXPECT_EQ(Fits.BlockSize, 65532u);
  EXPECT_EQ((*Fits.Node)[65528], 7);

  ParseOutcome TooMany = RunParser(ParseAcpiAdr, AdrList(16383));
  EXPECT_FALSE(TooMany.Node.has_value());
  EXPECT_EQ(Fw.Pool().LiveBlocks, 0u);
}

// --- Allocation failures ---------------------------------------------------

struct SweepCase {
  std::u16string_view Keyword;
  std::u16string_view Params;
};

const SweepCase SweepCases[] = {
    {u"Path", u"1,1,00"},
    {u"HardwarePath", u"1,0102"},
    {u"AcpiPath", u"1,"},
    {u"Msg", u"1,"},
    {u"MediaPath", u"1,"},
    {u"BbsPath", u"1,"},
    {u"Pci", u"1,2"},
    {u"PcCard", u"1"},
    {u"MemoryMapped", u"1,2,3"},
    {u"VenHw", SAMPLE_GUID u",AB"},
    {u"Ctrl", u"1"},
    {u"BMC", u"1,2"},
    {u"Acpi", u"PNP0A03,1"},
    {u"PciRoot", u"1"},
    {u"PcieRoot", u"1"},
    {u"Floppy", u"1"},
    {u"Keyboard", u"1"},
    {u"Serial", u"1"},
    {u"ParallelPort", u"1"},
    {u"AcpiEx", u"PNP0A03,PNP0A03,1,a,b,c"},
    {u"AcpiExp", u"PNP0A03,0,abc"},
    {u"AcpiAdr", u"1"},
    {u"AcpiAdr", u"1,2,3,4"},
    {u"HD", u"1,GPT," SAMPLE_GUID u",1,2"},
    {u"CDROM", u"1,2,3"},
    {u"VenMedia", SAMPLE_GUID u",AB"},
    {u"Media", SAMPLE_GUID},
    {u"Fv", SAMPLE_GUID},
    {u"FvFile", SAMPLE_GUID},
    {u"Offset", u"1,2"},
    {u"RamDisk", u"1,2,3," SAMPLE_GUID},
    {u"VirtualDisk", u"1,2,3"},
    {u"VirtualCD", u"1,2,3"},
    {u"PersistentVirtualDisk", u"1,2,3"},
    {u"PersistentVirtualCD", u"1,2,3"},
    {u"BBS", u"HD,disk,1"},
    {u"Sata", u"1,,3"},
};

class AllocationFailure : public FirmwareTest {};

// Each allocation a parse makes is failed in turn: the parser returns NULL
// and leaves no block behind. With every allocation allowed it succeeds.
TEST_F(AllocationFailure, EveryAllocationFailingGivesNullAndLeaksNothing) {
  for (const SweepCase &Case : SweepCases) {
    SCOPED_TRACE(Narrow(Case.Keyword));
    ASSERT_GE(SweepParser(Fw, Case.Keyword, Case.Params), 1u);
    Fw.FailAllocationsAfter(0);
    EXPECT_FALSE(RunParser(FindParser(Case.Keyword), Case.Params).Node.has_value());
  }
  Fw.ClearAllocationFaults();
}

// The node is sized once for all its values: one allocation however many,
// where growing it value by value made the cost quadratic in the list.
TEST_F(AllocationFailure, AcpiAdrAllocatesOnceForAnyNumberOfValues) {
  for (std::size_t Values : {0u, 1u, 4u, 1000u, 16382u}) {
    SCOPED_TRACE(Values);
    Fw.ClearAllocationFaults();
    ParseOutcome Outcome = RunParser(ParseAcpiAdr, AdrList(Values));
    ASSERT_TRUE(Outcome.Node.has_value());
    EXPECT_EQ(Fw.AllocationsSinceFaultPlan(), 1u);
    EXPECT_EQ(Outcome.Node->size(), 4 + 4 * (Values == 0 ? 1 : Values));
  }
}

} // namespace
