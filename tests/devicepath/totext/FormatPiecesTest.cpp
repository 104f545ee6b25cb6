// SPDX-License-Identifier: MIT
// The split-format append against the engine's append of the same format:
// from every buffer state (none yet, room to spare, room for exactly the
// text, one character short) both must leave the same text, terminator,
// Count, Capacity and Lost flag. Which formats the split takes, and that
// its bound holds the widest value of every slot width.
#include "devicepath/totext/FormatPieces.h"

#include "base/Pool.h"
#include "platform/ServiceTables.h"
#include "tests/devicepath/totext/NodeBytes.h"
#include "tests/support/FirmwareFixture.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using nodetest::Narrow;

const EFI_GUID SampleGuid = {
    0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
const CHAR16 WideWord[] = u"GPT";
const CHAR16 EmptyWide[] = u"";
const char AsciiWord[] = "PNP0A03";

UINT64 Pointer(const void *P) {
  return reinterpret_cast<UINT64>(P);
}

struct PieceCase {
  const char *Name;
  const CHAR16 *Format;
  std::vector<UINT64> Slots;
  std::vector<UINT8> SlotBytes; // empty: every slot of unknown width
};

std::vector<PieceCase> Cases() {
  return {
      {"literal only", u"Keyboard()", {}, {}},
      {"empty format", u"", {}, {}},
      {"hex of a byte", u"Pci(0x%x,0x%x)", {0x1F, 0}, {1, 1}},
      {"hex, top bits past 32 dropped", u"0x%x", {0x123456789ABCDEF0ull}, {}},
      {"long hex", u"0x%lx", {0xFEDCBA9876543210ull}, {}},
      {"long hex of zero", u"0x%lx,", {0}, {}},
      {"zero-filled hex", u"%016lx|%02x|%08x", {0xABC, 0x5, 0xDEADBEEF}, {}},
      {"zero fill shorter than the digits", u"%02x", {0x1234}, {}},
      {"upper-case X", u"PNP%04X", {0xA03}, {}},
      {"signed 32-bit", u"%d,%d,%d", {5, 0xFFFFFFFFull, 0x80000000ull}, {}},
      {"unsigned", u"%u,%lu", {0xFFFFFFFFull, ~0ull}, {}},
      {"decimal of a word", u"Vlan(%d)", {65535}, {2}},
      {"character", u"%c,%c|", {u'N', 0}, {}},
      {"wide and narrow strings", u"HD(%u,%s,%a)", {1, Pointer(WideWord), Pointer(AsciiWord)}, {}},
      {"empty string", u"[%s]", {Pointer(EmptyWide)}, {}},
      {"GUID", u"Media(%g)", {Pointer(&SampleGuid)}, {}},
      {"NULL string: the engine's text", u"<%s>", {0}, {}},
      {"NULL 8-bit string", u"<%a>", {0}, {}},
      {"NULL GUID", u"<%g>", {0}, {}},
      {"a directive the split leaves whole", u"Wi-Fi(%.*a)", {3, Pointer(AsciiWord)}, {}},
      {"missing slots read as zero", u"%x,%x", {7}, {}},
  };
}

std::string Text(const TextBuffer &Buffer) {
  if (Buffer.Str == nullptr)
    return "<none>";
  return Narrow(std::u16string_view(Buffer.Str, Buffer.Count));
}

class FormatPiecesTest : public FirmwareTest {
protected:
  std::vector<CHAR16 *> Owned;

  void TearDown() override {
    for (CHAR16 *Str : Owned)
      gBS->FreePool(Str);
    FirmwareTest::TearDown();
  }

  // A buffer holding Prefix with Room characters left after it (the
  // terminator's slot included); Room 0: no buffer at all.
  TextBuffer Make(const std::u16string &Prefix, UINTN Room) {
    if (Room == 0)
      return {nullptr, 0, 0, 0};
    const UINTN Capacity = 2 * (Prefix.size() + Room);
    auto *Str = static_cast<CHAR16 *>(PoolAllocate(Capacity));
    std::memcpy(Str, Prefix.data(), 2 * Prefix.size());
    Str[Prefix.size()] = 0;
    return {Str, Prefix.size(), Capacity, 0};
  }

  void Keep(const TextBuffer &Buffer) {
    if (Buffer.Str != nullptr)
      Owned.push_back(Buffer.Str);
  }
};

FormatPieces PiecesOfSplit(const FormatSplit &S) {
  return {S.Pieces, S.Count, S.Slots, S.Measured, S.FixedBound};
}

TEST_F(FormatPiecesTest, EndsAsTheEngineAppendFromEveryRoom) {
  for (const PieceCase &C : Cases()) {
    SCOPED_TRACE(C.Name);
    const FormatSplit Split = SplitFormat(C.Format, C.SlotBytes.data(), C.SlotBytes.size());
    const FormatPieces Pieces = PiecesOfSplit(Split);
    const FormatArgList Args = {C.Slots.data(), C.Slots.size()};
    const UINTN Length = FormatToBuffer(
        nullptr, 0, FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT | FMT_MEASURE_ONLY, C.Format, &Args);
    // The pieces read as many slots as the format has directives; pad the
    // list so a case with too few reads zeros, as the engine does.
    std::vector<UINT64> Slots = C.Slots;
    Slots.resize(Split.Split ? Split.Slots + 1 : Slots.size() + 1, 0);
    const FormatArgList PaddedArgs = {Slots.data(), C.Slots.size()};
    for (const UINTN Room : {UINTN{0}, UINTN{1}, Length, Length + 1, Length + 2,
                             UINTN{Split.FixedBound} + 1, UINTN{200}}) {
      SCOPED_TRACE("room " + std::to_string(Room));
      TextBuffer Engine = Make(u"ab/", Room);
      TextBuffer Split16 = Make(u"ab/", Room);
      AppendConstantFormatList(&Engine, C.Format, &PaddedArgs);
      if (Split.Split)
        AppendPieces(&Split16, C.Format, Pieces, Slots.data());
      else
        AppendConstantFormatList(&Split16, C.Format, &PaddedArgs);
      Keep(Engine);
      Keep(Split16);
      EXPECT_EQ(Text(Split16), Text(Engine));
      EXPECT_EQ(Split16.Count, Engine.Count);
      EXPECT_EQ(Split16.Capacity, Engine.Capacity);
      EXPECT_EQ(Split16.Lost, Engine.Lost);
      if (Split16.Str != nullptr) {
        EXPECT_EQ(Split16.Str[Split16.Count], 0);
      }
    }
  }
}

TEST_F(FormatPiecesTest, FailedGrowthLeavesTheTextAsTheEngineDoes) {
  const UINT64 Slots[] = {0x12, 0x3, 0};
  const FormatSplit Split = SplitFormat(u"Pci(0x%x,0x%x)", nullptr, 0);
  ASSERT_TRUE(Split.Split);
  TextBuffer Buffer = Make(u"PciRoot(0x0)/", 3);
  Keep(Buffer);
  Fw.FailAllocationsAfter(0);
  AppendPieces(&Buffer, u"Pci(0x%x,0x%x)", PiecesOfSplit(Split), Slots);
  EXPECT_EQ(Text(Buffer), "PciRoot(0x0)/");
  EXPECT_EQ(Buffer.Lost, 1);
}

// Which formats the split takes, the slots it reads, and its bound: the
// bound is what lets the pieces write without a check per character, so
// the widest value of each slot width must fit in it.
TEST_F(FormatPiecesTest, SplitTakesPlainDirectivesAndBoundsTheirText) {
  struct Row {
    const CHAR16 *Format;
    bool Split;
    UINT8 Slots;
    UINT8 SlotBytes; // of every slot; 0: unknown
    UINT64 Widest;   // the value each slot is given
  };
  const Row Rows[] = {
      {u"Pci(0x%x,0x%x)", true, 2, 1, 0xFF},
      {u"%x", true, 1, 2, 0xFFFF},
      {u"%x", true, 1, 4, 0xFFFFFFFF},
      {u"%x", true, 1, 0, ~0ull},
      {u"%lx", true, 1, 0, ~0ull},
      {u"%lx", true, 1, 4, 0xFFFFFFFF},
      {u"%d", true, 1, 1, 0xFF},
      {u"%d", true, 1, 2, 0xFFFF},
      {u"%d", true, 1, 0, 0x80000000},
      {u"%u", true, 1, 4, 0xFFFFFFFF},
      {u"%u", true, 1, 0, 0xFFFFFFFF},
      {u"%lu", true, 1, 0, ~0ull},
      {u"%lu", true, 1, 2, 0xFFFF},
      {u"%016lx|%02X", true, 2, 1, 0xFF},
      {u"%c%c", true, 2, 0, u'N'},
      {u"%5x", false, 0, 0, 0},  // a blank-filled width
      {u"%-x", false, 0, 0, 0},  // a flag
      {u"%.*a", false, 0, 0, 0}, // a precision
      {u"%ld", false, 0, 0, 0},  // a signed 64-bit number
      {u"%04d", false, 0, 0, 0}, // a zero fill of a decimal number
      {u"%%", false, 0, 0, 0},   // a percent sign
      {u"%r", false, 0, 0, 0},   // a status
      {u"%ls", false, 0, 0, 0},  // "l" on a string
      {u"a\nb", false, 0, 0, 0}, // a line end, which the engine turns into two characters
      {u"%", false, 0, 0, 0},    // a format ending inside its directive
  };
  for (const Row &R : Rows) {
    SCOPED_TRACE(Narrow(R.Format) + ", slots of " + std::to_string(R.SlotBytes) + " bytes");
    const UINT8 Widths[] = {R.SlotBytes, R.SlotBytes};
    const FormatSplit S = SplitFormat(R.Format, Widths, ArrayLength(Widths));
    EXPECT_EQ(S.Split, R.Split);
    if (!R.Split)
      continue;
    EXPECT_EQ(S.Slots, R.Slots);
    const UINT64 Values[] = {R.Widest, R.Widest};
    const FormatArgList Args = {Values, R.Slots};
    const UINTN Length = FormatToBuffer(
        nullptr, 0, FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT | FMT_MEASURE_ONLY, R.Format, &Args);
    EXPECT_GE(S.FixedBound, Length);
  }
}

// The typed front end splits with the arguments' own widths and writes
// what the engine writes.
TEST_F(FormatPiecesTest, TypedAppendWritesTheEngineText) {
  TextBuffer Buffer = Make(u"", 64);
  Keep(Buffer);
  const UINT8 Byte = 0xAB;
  const INT32 Negative = -42;
  AppendFormat<u"Sata(0x%x,%d,%d,%s)">(&Buffer, Byte, Negative, UINT16{65535}, WideWord);
  EXPECT_EQ(Text(Buffer), "Sata(0xAB,-42,65535,GPT)");
  static_assert(format_pieces::SplitOf<u"0x%x", UINT8>.FixedBound == 4);
  static_assert(format_pieces::SplitOf<u"0x%x", INT8>.FixedBound == 10);
}

} // namespace
