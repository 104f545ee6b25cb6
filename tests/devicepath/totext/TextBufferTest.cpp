// SPDX-License-Identifier: MIT
// The formatted append: measured growth, counts, failed growth and texts the
// engine cannot write in one call.
#include "devicepath/totext/TextBuffer.h"

#include "base/NumericText.h"
#include "platform/ServiceTables.h"
#include "tests/devicepath/totext/NodeBytes.h"
#include "tests/support/FirmwareFixture.h"

#include <string>
#include <string_view>

namespace {

using nodetest::Narrow;

// Exercises the growing text buffer on its own, without a renderer. Count is the number of
// characters before the terminator and Capacity the size in bytes, so a text fits when 2 * (Count
// + added + 1) does not exceed Capacity. The tests check the exact growth sizes, then refuse
// chosen allocations or ask for impossible lengths and expect the old text to stay whole. Lost
// records that a piece was dropped and stays set through later appends. The fixture owns the
// buffer and releases it after each test.
class TextBufferTest : public FirmwareTest {
protected:
  TextBuffer Buffer = {nullptr, 0, 0, 0};

  // The text goes back to the pool while the simulated firmware is still up, so the base teardown
  // has to come last.
  void TearDown() override {
    if (Buffer.Str != nullptr)
      gBS->FreePool(Buffer.Str);
    FirmwareTest::TearDown();
  }

  // Gives an empty string both for no buffer and for an empty text; tests that care about the
  // difference look at Str. The terminator check is an EXPECT because an ASSERT cannot be used in
  // a function that returns a value.
  std::string Text() const {
    if (Buffer.Str == nullptr)
      return std::string();
    EXPECT_EQ(Buffer.Str[Buffer.Count], u'\0') << "text not terminated at Count";
    return Narrow(std::u16string_view(Buffer.Str, Buffer.Count));
  }

  // A running total, so tests take it before and after a step and compare the difference.
  std::size_t Allocations() const { return Fw.Pool().Allocations; }
};

// With N = 5 the first append allocates 2 * (0 + 10 + 2) = 24 bytes. The second needs 2 * (5 + 5 +
// 1) = 22 and fits; the third needs 32 and grows the buffer to 2 * (10 + 10 + 2) = 44. The final
// empty append needs only the terminator's room and must not allocate.
TEST_F(TextBufferTest, GrowthFollowsThePendingText) {
  struct Step {
    const char16_t *Format;
    UINT64 Value;
    UINTN Count;
    UINTN Capacity;
    bool Grows;
    const char *Text;
  };
  // Equal appends of five characters: growth to 2 * (Count + 2N + 2) bytes
  // leaves room for one more, so every second append reallocates.
  const Step Steps[] = {
      {u"a%04d", 1, 5, 24, true, "a0001"},
      {u"b%04d", 2, 10, 24, false, "a0001b0002"},
      {u"c%04d", 3, 15, 44, true, "a0001b0002c0003"},
      {u"d%04d", 4, 20, 44, false, "a0001b0002c0003d0004"},
      {u"e%04d", 5, 25, 64, true, "a0001b0002c0003d0004e0005"},
      {u"", 0, 25, 64, false, "a0001b0002c0003d0004e0005"},
  };
  for (const Step &S : Steps) {
    SCOPED_TRACE(S.Text);
    const CHAR16 *Before = Buffer.Str;
    const std::size_t AllocationsBefore = Allocations();
    const CHAR16 *Result = AppendFormatted(&Buffer, S.Format, S.Value);
    EXPECT_EQ(Result, Buffer.Str);
    EXPECT_EQ(Buffer.Count, S.Count);
    EXPECT_EQ(Buffer.Capacity, S.Capacity);
    EXPECT_EQ(Allocations() - AllocationsBefore, S.Grows ? 1u : 0u);
    if (!S.Grows) {
      EXPECT_EQ(Buffer.Str, Before);
    }
    EXPECT_EQ(Text(), S.Text);
    EXPECT_EQ(Fw.Pool().LiveBlocks, 1u) << "the old buffer is released on growth";
  }
}

// Thirteen characters allocate 2 * (0 + 26 + 2) = 56 bytes. The comma then needs 2 * (13 + 1 + 1)
// = 30, so the block stays where it is.
TEST_F(TextBufferTest, PciTextThenComma) {
  AppendFormatted(&Buffer, u"Pci(0x%x,0x%x)", 0u, 0x1Fu);
  EXPECT_EQ(Buffer.Count, 13u);
  EXPECT_EQ(Buffer.Capacity, 56u);
  EXPECT_EQ(Text(), "Pci(0x0,0x1F)");

  const CHAR16 *Before = Buffer.Str;
  AppendFormatted(&Buffer, u",");
  EXPECT_EQ(Buffer.Str, Before);
  EXPECT_EQ(Buffer.Count, 14u);
  EXPECT_EQ(Buffer.Capacity, 56u);
  EXPECT_EQ(Text(), "Pci(0x0,0x1F),");
}

// The growth rule with nothing to add gives 2 * (0 + 0 + 2) = 4 bytes, enough for the terminator.
TEST_F(TextBufferTest, EmptyAppendStillTerminates) {
  AppendFormatted(&Buffer, u"");
  ASSERT_NE(Buffer.Str, nullptr);
  EXPECT_EQ(Buffer.Count, 0u);
  EXPECT_EQ(Buffer.Capacity, 4u);
  EXPECT_EQ(Buffer.Str[0], u'\0');
}

// A null GUID is written as a fixed text instead of being read.
TEST_F(TextBufferTest, StringArgumentsAreCopiedWhole) {
  const CHAR16 Wide[] = u"wide";
  const CHAR8 Narrow[] = "narrow";
  AppendFormatted(&Buffer, u"%s|%a|%g", Wide, Narrow, static_cast<const EFI_GUID *>(nullptr));
  EXPECT_EQ(Text(), "wide|narrow|<null guid>");
}

// The first text has 12 characters in 52 bytes. The refused one has 14 and needs 2 * (12 + 14 + 1)
// = 54, so it misses by a single character and has to grow; a shorter piece would fit and never
// meet the refusal.
TEST_F(TextBufferTest, FailedGrowthKeepsTheEarlierText) {
  AppendFormatted(&Buffer, u"PciRoot(0x%x)", 0u);
  ASSERT_EQ(Text(), "PciRoot(0x0)");
  const TextBuffer Before = Buffer;

  // The number counts from this call on: 1 is the next allocation, and the ones after it succeed
  // again.
  Fw.FailAllocationNumber(1);
  AppendFormatted(&Buffer, u"/Pci(0x%x,0x%x)", 0x1Fu, 0x2u);
  EXPECT_EQ(Buffer.Str, Before.Str);
  EXPECT_EQ(Buffer.Count, Before.Count);
  EXPECT_EQ(Buffer.Capacity, Before.Capacity);
  EXPECT_EQ(Text(), "PciRoot(0x0)");
  EXPECT_EQ(Fw.Pool().FailedAllocations, 1u);
  EXPECT_TRUE(Buffer.Lost);

  // Each later append stands on its own: one that fits needs no memory, one
  // that does not gets it again.
  AppendFormatted(&Buffer, u"/");
  EXPECT_EQ(Text(), "PciRoot(0x0)/");
  AppendFormatted(&Buffer, u"Pci(0x%x,0x%x)", 0x1Fu, 0x2u);
  EXPECT_EQ(Text(), "PciRoot(0x0)/Pci(0x1F,0x2)");
  EXPECT_TRUE(Buffer.Lost) << "a later append must not forget the lost piece";
}

// With no earlier text, the returned pointer is null like Str, so a caller cannot take the result
// for a string without checking it.
TEST_F(TextBufferTest, FailedFirstGrowthLeavesTheBufferEmpty) {
  Fw.FailAllocationNumber(1);
  const CHAR16 *Result = AppendFormatted(&Buffer, u"Ctrl(0x%x)", 1u);
  EXPECT_EQ(Result, nullptr);
  EXPECT_EQ(Buffer.Str, nullptr);
  EXPECT_EQ(Buffer.Count, 0u);
  EXPECT_EQ(Buffer.Capacity, 0u);
  EXPECT_TRUE(Buffer.Lost);
}

TEST_F(TextBufferTest, RefusedFormatAppendsNothing) {
  AppendFormatted(&Buffer, u"abc");
  const CHAR16 *Before = Buffer.Str;
  AppendFormattedList(&Buffer, nullptr, nullptr);
  EXPECT_EQ(Buffer.Str, Before);
  EXPECT_EQ(Buffer.Count, 3u);
  EXPECT_EQ(Text(), "abc");
}

// Texts longer than one write pass of the engine can hold: the append leaves
// the buffer exactly as it was and allocates nothing.
TEST_F(TextBufferTest, TextBeyondTheEngineLimitAppendsNothing) {
  struct Case {
    const char *Name;
    const char16_t *Format;
    UINT64 Width;
  };
  // The width sets the length of the text. At 0x4000000000000000 the growth size 2 * (4 + 2N + 2)
  // passes 64 bits and wraps to 12, which would look like a small, valid request. In the last row
  // the two widths together pass the largest 64-bit count.
  const Case Cases[] = {
      {"limit reached", u"%*d", StringLengthLimit},
      {"limit exceeded", u"%*d", StringLengthLimit + 1},
      {"capacity would wrap", u"%*d", 0x4000000000000000ULL},
      {"count pass saturates", u"%*d%*d", ~0ULL},
  };
  AppendFormatted(&Buffer, u"keep");
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Lost is not cleared by appending, so without this the first case would satisfy the last
    // check for the others.
    Buffer.Lost = 0;
    const TextBuffer Before = Buffer;
    const std::size_t AllocationsBefore = Allocations();
    // The formats with one conversion use the first width and value only; the surplus arguments
    // are ignored.
    AppendFormatted(&Buffer, C.Format, C.Width, 1, C.Width, 2);
    EXPECT_EQ(Buffer.Str, Before.Str);
    EXPECT_EQ(Buffer.Count, Before.Count);
    EXPECT_EQ(Buffer.Capacity, Before.Capacity);
    EXPECT_EQ(Allocations(), AllocationsBefore);
    EXPECT_EQ(Text(), "keep");
    EXPECT_TRUE(Buffer.Lost);
  }
}

// Growth for a long text leaves more room than the engine takes in one call;
// the write pass must still produce the whole text.
TEST_F(TextBufferTest, LongTextJustBelowTheLimitIsWrittenWhole) {
  // Both widths go into the same buffer, so the second text is added behind more than 600000
  // characters.
  const UINTN Widths[] = {600000, StringLengthLimit - 1};
  for (UINTN Width : Widths) {
    SCOPED_TRACE(Width);
    AppendFormatted(&Buffer, u"<");
    const UINTN Start = Buffer.Count;
    AppendFormatted(&Buffer, u"%*d", Width, 7);
    // Stops the test on a wrong count, since the checks below index the buffer by it.
    ASSERT_EQ(Buffer.Count, Start + Width);
    EXPECT_EQ(Buffer.Str[Buffer.Count], u'\0');
    EXPECT_EQ(Buffer.Str[Start], u' ');
    EXPECT_EQ(Buffer.Str[Buffer.Count - 2], u' ');
    EXPECT_EQ(Buffer.Str[Buffer.Count - 1], u'7');
    EXPECT_GE(Buffer.Capacity, 2 * (Buffer.Count + 1));
    // This must land directly behind the 7, which shows that Count and the terminator were left
    // right for the next append.
    AppendFormatted(&Buffer, u">");
    EXPECT_EQ(Buffer.Str[Buffer.Count - 1], u'>');
    EXPECT_EQ(Buffer.Str[Buffer.Count - 2], u'7');
  }
}

// ReserveText: room after the text and the terminator, grown to the size
// asked for or to just the room, the text kept; refused growth and sizes
// that would wrap leave the buffer as it was.
TEST_F(TextBufferTest, ReserveGrowsToTheAskedSizeOrTheRoomAndKeepsTheText) {
  // With "keep" and its terminator in 20 bytes, five more characters fit and six do not. In the
  // wrapping row, 2 * (4 + (2^63 - 1) + 1) wraps to 8 in 64 bits; a check on the wrapped value
  // would take that for room within 20 bytes.
  struct Case {
    const char *Name;
    UINTN Characters, Capacity;
    bool FailAllocation;
    bool Reserved;
    UINTN CapacityAfter; // 0: unchanged
  } const Cases[] = {
      {"room already there", 3, 1000, false, true, 0},
      {"exactly the room there", 5, 1000, false, true, 0},
      {"short, grown to the size asked", 6, 100, false, true, 100},
      {"short, size asked too small", 40, 10, false, true, 2 * (4 + 40 + 1)},
      {"growth refused", 6, 100, true, false, 0},
      {"sizes would wrap", ~static_cast<UINTN>(0) / 2, 0, false, false, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    if (Buffer.Str != nullptr)
      gBS->FreePool(Buffer.Str);
    Buffer = {nullptr, 0, 0, 0};
    ASSERT_TRUE(ReserveText(&Buffer, 9, 0)); // 20 bytes: "keep" and 5 more
    ASSERT_EQ(Buffer.Capacity, 20u);
    AppendFormatted(&Buffer, u"keep");
    const TextBuffer Before = Buffer;
    if (C.FailAllocation)
      Fw.FailAllocationNumber(1);
    EXPECT_EQ(ReserveText(&Buffer, C.Characters, C.Capacity), C.Reserved);
    // Keeps an unused refusal from reaching the next case.
    Fw.ClearAllocationFaults();
    EXPECT_EQ(Buffer.Capacity, C.CapacityAfter == 0 ? Before.Capacity : C.CapacityAfter);
    EXPECT_EQ(Buffer.Str == Before.Str, C.CapacityAfter == 0);
    EXPECT_EQ(Buffer.Count, 4u);
    EXPECT_EQ(Text(), "keep");
    // A refused reservation has dropped no text, so it is reported by the return value alone.
    EXPECT_FALSE(Buffer.Lost);
    EXPECT_EQ(Fw.Pool().LiveBlocks, 1u);
  }
}

TEST_F(TextBufferTest, CharacterAppendGrowsAsAnAppendOfOneCharacter) {
  // No buffer: grows to 2 * (0 + 2 + 2) bytes, then fills it.
  AppendTextChar(&Buffer, u'a');
  EXPECT_EQ(Buffer.Capacity, 8u);
  AppendTextChar(&Buffer, u'b');
  AppendTextChar(&Buffer, u'c');
  EXPECT_EQ(Buffer.Capacity, 8u);
  EXPECT_EQ(Text(), "abc");
  AppendTextChar(&Buffer, u'd'); // 2 * (3 + 2) > 8: 2 * (3 + 4) bytes
  EXPECT_EQ(Buffer.Capacity, 14u);
  EXPECT_EQ(Text(), "abcd");

  // Taken at four characters. The 14 bytes hold six and the terminator, so e and f fill the same
  // block and g is the first to need another.
  const TextBuffer Before = {Buffer.Str, Buffer.Count, Buffer.Capacity, 0};
  AppendTextChar(&Buffer, u'e');
  AppendTextChar(&Buffer, u'f');
  Fw.FailAllocationNumber(1);
  AppendTextChar(&Buffer, u'g');
  EXPECT_TRUE(Buffer.Lost);
  EXPECT_EQ(Buffer.Str, Before.Str);
  EXPECT_EQ(Text(), "abcdef");
}

TEST_F(TextBufferTest, NarrowTextIsWidenedAndGrowsAsItsAppend) {
  // Unsigned bytes matter here: 0xE9 widened from a signed char would become 0xFFE9. The array has
  // no terminator, so the length passed with each call is what bounds the read.
  const UINT8 Narrow[] = {'h', 't', 't', 'p', 0xE9, '/'};
  AppendNarrowText(&Buffer, Narrow, 4);
  EXPECT_EQ(Buffer.Capacity, 2u * (0 + 8 + 2)); // as an append of four characters
  EXPECT_EQ(Text(), "http");
  AppendNarrowText(&Buffer, Narrow + 4, 2);
  EXPECT_EQ(Buffer.Str[4], u'\u00E9') << "a byte is its own code unit";
  EXPECT_EQ(Buffer.Count, 6u);
  AppendNarrowText(&Buffer, Narrow, 0);
  EXPECT_EQ(Buffer.Count, 6u);
  EXPECT_EQ(Buffer.Str[6], u'\0');

  // Three more characters would still fit, but a refused append must write none of them: the text
  // is added whole or not at all.
  const TextBuffer Before = Buffer;
  Fw.FailAllocationNumber(1);
  AppendNarrowText(&Buffer, Narrow, 6); // 6 + 6 + 1 > 10 characters: must grow
  EXPECT_TRUE(Buffer.Lost);
  EXPECT_EQ(Buffer.Str, Before.Str);
  EXPECT_EQ(Buffer.Count, 6u);
  EXPECT_EQ(Buffer.Str[6], u'\0');
}

} // namespace
