// SPDX-License-Identifier: MIT
// Entry checks, the reserved terminator slot, cut-offs inside items, and
// padding that is counted without being produced.
#include "FormatHarness.h"

#include "base/NumericText.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

using namespace format_test;

namespace {

// Checks how the format engine behaves when its output meets a limit: a buffer that is short or
// just long enough, a call refused at entry, or padding that runs up to 2^64. The cut and padding
// tables go through WriteFormat, which reports the text, the terminator and the state of the units
// behind it, and through CountFormat, which gives the length the same text has without a limit.
// Setting the two side by side shows that a cut shortens the write but not the count. The entry
// and byte-size tests call the front functions directly on prefilled buffers, so a stray write
// shows up as a changed fill value.
constexpr UINTN AllOnes = ~static_cast<UINTN>(0);

// A write into a buffer of BufferSize characters, in all four combinations.
struct CutCase {
  const char16_t *Format;
  std::vector<UINT64> Arguments;
  // Counted in output characters, not bytes, and includes the slot kept for the terminator, so at
  // most BufferSize - 1 characters are written.
  UINTN BufferSize;
  const char16_t *Written;
  // The length that count-only mode must report. It does not depend on BufferSize: "%5d" with 42
  // counts 5 even where a size of 3 leaves room for two blanks.
  UINTN FullLength;
};

TEST(FormatBufferLimit, OutputIsCutBeforeTheReservedSlot) {
  static const char16_t Long[] = u"abcdefgh";
  // The first three GUID fields are stored low byte first, so 61 DF E4 8B prints as 8BE4DF61. With
  // brackets the text has 36 + 2 = 38 characters, and a size of 12 keeps the first 11 of them.
  static const UINT8 Guid[16] = {0x61, 0xDF, 0xE4, 0x8B, 0xCA, 0x93, 0xD2, 0x11,
                                 0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C};
  // The sizes put the cut at different places inside an item: in the padding, after the sign,
  // between digits, right after a comma, and within a string. A line feed is written as CR LF, so
  // "a\nb" counts 4 and a size of 3 cuts between the CR and the LF. Sizes 6 and 7 for "abcdef" are
  // the two sides of the exact fit, since six characters need seven slots.
  const CutCase Table[] = {
      {u"abcdef", {}, 4, u"abc", 6},
      {u"%5d", Slots(42), 3, u"  ", 5},
      {u"abcdef", {}, 1, u"", 6},
      {u"%d", {}, 1, u"", 1},
      {u"abcdef", {}, 6, u"abcde", 6},
      {u"abcdef", {}, 7, u"abcdef", 6},
      {u"%d", Slots(12345), 3, u"12", 5},
      {u"%x", Slots(0xABCDE), 3, u"AB", 5},
      {u"P%x", Slots(0x1F), 3, u"P1", 3},
      {u"%x-", Slots(0xAB), 3, u"AB", 3},
      {u"%,d", Slots(1234567), 4, u"1,2", 9},
      {u"%,d", Slots(1234567), 3, u"1,", 9},
      {u"%+05d", Slots(42), 3, u"+0", 5},
      {u"%-6dx", Slots(42), 5, u"42  ", 7},
      {u"%s", Slots(Long), 5, u"abcd", 8},
      {u"%10s", Slots(Long), 4, u"  a", 10},
      {u"%-10s|", Slots(Long), 10, u"abcdefgh ", 11},
      {u"%.6s", Slots(Long), 4, u"abc", 6},
      {u"[%g]", Slots(Guid), 12, u"[8BE4DF61-9", 38},
      {u"a\nb", {}, 3, u"a\r", 4},
      {u"%40a", Slots("x"), 5, u"    ", 40},
  };
  for (const CutCase &Case : Table) {
    SCOPED_TRACE(Show(Case.Format) + " in " + std::to_string(Case.BufferSize));
    const std::u16string Written = Case.Written;
    for (Combo Which : AllCombos) {
      SCOPED_TRACE(ComboName(Which));
      const WriteOutcome Outcome = WriteFormat(Which, Case.Format, Case.Arguments, Case.BufferSize);
      EXPECT_EQ(Show(Outcome.Text), Show(Written));
      // Write mode returns what was stored, without the terminator, and not the length the full
      // text would have had.
      EXPECT_EQ(Outcome.Result, Written.size());
      EXPECT_TRUE(Outcome.Terminated);
      EXPECT_TRUE(Outcome.Untouched);
      EXPECT_EQ(CountFormat(Which.WideFormat, Case.Format, Case.Arguments), Case.FullLength);
    }
  }
}

// Calls that fail an entry check return 0 and write nothing at all.
TEST(FormatBufferLimit, EntryChecksWriteNothing) {
  // One text exactly at the limit and one a single character past it, in each width, so that both
  // sides of the format length check are exercised.
  const std::u16string Million(StringLengthLimit, u'a');
  const std::u16string TooLong(StringLengthLimit + 1, u'a');
  const std::string NarrowMillion(StringLengthLimit, 'a');
  const std::string NarrowTooLong(StringLengthLimit + 1, 'a');
  struct EntryCase {
    const char *Name;
    bool NullBuffer;
    UINTN BufferSize;
    UINTN Flags;
    const VOID *Format;
  };
  // A size of 0 is refused only in write mode, as CountFormat depends on passing NULL and 0 in
  // count-only mode. The upper limit on the size and the check of the format length hold in both
  // modes.
  const EntryCase Refused[] = {
      {"NULL format", false, 16, 0, nullptr},
      {"NULL format, count-only", false, 16, FMT_MEASURE_ONLY, nullptr},
      {"NULL buffer with a size", true, 16, 0, "abc"},
      {"size of 0 in write mode", false, 0, 0, "abc"},
      {"size of 0, NULL buffer, write mode", true, 0, FMT_WIDE_OUTPUT, "abc"},
      {"size above the limit", false, StringLengthLimit + 1, 0, "abc"},
      {"size above the limit, count-only", false, StringLengthLimit + 1, FMT_MEASURE_ONLY, "abc"},
      {"size all ones", false, AllOnes, FMT_WIDE_OUTPUT, "abc"},
      {"CHAR16 format too long", false, 16, FMT_WIDE_FORMAT, TooLong.c_str()},
      {"CHAR16 format too long, count-only", true, 0, FMT_WIDE_FORMAT | FMT_MEASURE_ONLY,
       TooLong.c_str()},
      {"ASCII format too long", false, 16, 0, NarrowTooLong.c_str()},
      {"ASCII format too long, count-only", true, 0, FMT_MEASURE_ONLY, NarrowTooLong.c_str()},
  };
  for (const EntryCase &Case : Refused) {
    SCOPED_TRACE(Case.Name);
    UINT8 Buffer[64];
    for (UINT8 &Byte : Buffer)
      Byte = 0xCD;
    EXPECT_EQ(FormatToBuffer(Case.NullBuffer ? nullptr : Buffer, Case.BufferSize, Case.Flags,
                             Case.Format, nullptr),
              0u);
    // A refused call must not even store a terminator, so all 64 bytes have to keep the fill
    // value. ASSERT ends the test at the first changed byte instead of reporting each one.
    for (UINT8 Byte : Buffer)
      ASSERT_EQ(Byte, 0xCD);
  }

  // Just inside the limits.
  EXPECT_EQ(FormatToBuffer(nullptr, StringLengthLimit, FMT_MEASURE_ONLY, "abc", nullptr), 3u);
  // Count-only mode accepts a NULL buffer together with a nonzero size, which write mode refuses.
  EXPECT_EQ(FormatToBuffer(nullptr, 16, FMT_MEASURE_ONLY, "abc", nullptr), 3u);
  EXPECT_EQ(
      FormatToBuffer(nullptr, 0, FMT_MEASURE_ONLY | FMT_WIDE_FORMAT, Million.c_str(), nullptr),
      StringLengthLimit);
  EXPECT_EQ(FormatToBuffer(nullptr, 0, FMT_MEASURE_ONLY, NarrowMillion.c_str(), nullptr),
            StringLengthLimit);
  std::u16string Out(StringLengthLimit, u'\xCDCD');
  // Format and buffer are both at the limit, so the terminator takes the place of the last letter:
  // the result is StringLengthLimit - 1, and the last letter sits at index StringLengthLimit - 2.
  EXPECT_EQ(FormatToBuffer(Out.data(), StringLengthLimit, FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT,
                           Million.c_str(), nullptr),
            StringLengthLimit - 1);
  EXPECT_EQ(Out.back(), 0);
  EXPECT_EQ(Out[StringLengthLimit - 2], u'a');
  std::string NarrowOut(StringLengthLimit, '\xCD');
  EXPECT_EQ(FormatToBuffer(NarrowOut.data(), StringLengthLimit, 0, NarrowMillion.c_str(), nullptr),
            StringLengthLimit - 1);
  EXPECT_EQ(NarrowOut.back(), 0);
  EXPECT_EQ(NarrowOut[StringLengthLimit - 2], 'a');

  // Count-only mode never touches a buffer it is given.
  UINT8 Untouched[8] = {0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD};
  EXPECT_EQ(FormatToBuffer(Untouched, 8, FMT_MEASURE_ONLY, "abcdef", nullptr), 6u);
  for (UINT8 Byte : Untouched)
    EXPECT_EQ(Byte, 0xCD);
}

TEST(FormatBufferLimit, WideBufferSizeIsInBytes) {
  const struct {
    UINTN Bytes;
    UINTN Written;
  } Table[] = {{22, 10}, {23, 10}, {2, 0}, {4, 1}};
  // Bytes are halved, rounding down, and one unit goes to the terminator: 22 and 23 bytes both
  // give 11 units and 10 characters, while 2 bytes hold the terminator alone.
  for (const auto &Case : Table) {
    SCOPED_TRACE(Case.Bytes);
    CHAR16 Buffer[16];
    for (CHAR16 &Unit : Buffer)
      Unit = 0xCDCD;
    EXPECT_EQ(FormatToWideBuffer(Buffer, Case.Bytes, u"abcdefghijklmno%d", 5), Case.Written);
    EXPECT_EQ(std::u16string(Buffer), std::u16string(u"abcdefghijklmno").substr(0, Case.Written));
    // The unit behind the terminator must still hold its fill. A size taken as units instead of
    // bytes would let the text run over it.
    EXPECT_EQ(Buffer[Case.Written + 1], 0xCDCD);
  }
  CHAR16 Buffer[4] = {0xCDCD, 0xCDCD, 0xCDCD, 0xCDCD};
  // One byte cannot hold a CHAR16, so the size comes to zero units and the call writes nothing,
  // not even a terminator.
  EXPECT_EQ(FormatToWideBuffer(Buffer, 1, u"abc"), 0u);
  EXPECT_EQ(Buffer[0], 0xCDCD);
  EXPECT_EQ(FormatToWideBuffer(Buffer, 8, u"%c%c%c", u'E', u'I', u'S'), 3u);
  EXPECT_EQ(std::u16string(Buffer), u"EIS");
}

// Widths and precisions far beyond any buffer: counted arithmetically in
// count-only mode, saturating at all ones, and cut at the reserved slot in
// write mode, so none of these calls takes measurable time.
TEST(FormatBufferLimit, HugePaddingIsCountedNotProduced) {
  const UINTN Tera = 1ULL << 40;
  // Two widths of 2^63 add up to 2^64, one more than a UINTN holds, so the "%*d%*d" row fails if
  // the count wraps to 0 instead of staying at all ones.
  const UINTN Half = 1ULL << 63;
  const struct {
    const char16_t *Format;
    std::vector<UINT64> Arguments;
    // A sum that passes the top stays at all ones: a width of AllOnes - 1 followed by "abc" would
    // otherwise wrap round to 1.
    UINTN Count;
  } Table[] = {
      {u"%*d", Slots(Tera, 42), Tera},
      {u"%-*d|", Slots(Tera, 42), Tera + 1},
      {u"%.*d", Slots(Tera, 42), Tera},
      {u"%+.*d", Slots(Tera, 42), Tera + 1},
      {u"%0*d", Slots(Tera, -42), Tera},
      {u"%*s", Slots(Tera, u"abc"), Tera},
      {u"%.*s", Slots(Tera, u"abc"), Tera},
      {u"%*g", Slots(Tera, nullptr), Tera},
      {u"%*c%*c", Slots(Tera, 0x41, Tera, 0x42), 2 * Tera},
      {u"%*d", Slots(AllOnes, 1), AllOnes},
      {u"%*d%*d", Slots(Half, 1, Half, 1), AllOnes},
      {u"%*dabc", Slots(AllOnes - 1, 1), AllOnes},
      {u"%*d%s", Slots(AllOnes - 2, 1, u"abcdef"), AllOnes},
      // The sign would make a precision of all ones wrap to 0.
      {u"%+.*d", Slots(AllOnes, 5), AllOnes},
      {u"%.*d|%.*d", Slots(AllOnes, 5, 3, 1), AllOnes},
      {u"%18446744073709551615d", Slots(5), AllOnes},
  };
  const auto Start = std::chrono::steady_clock::now();
  for (const auto &Case : Table) {
    SCOPED_TRACE(Show(Case.Format));
    EXPECT_EQ(CountFormat(true, Case.Format, Case.Arguments), Case.Count);
    EXPECT_EQ(CountFormat(false, Case.Format, Case.Arguments), Case.Count);
    for (Combo Which : AllCombos) {
      SCOPED_TRACE(ComboName(Which));
      // Each row asks for far more than 23 characters, so a buffer of 24 is filled up to the
      // terminator whatever the directive.
      const WriteOutcome Outcome = WriteFormat(Which, Case.Format, Case.Arguments, 24);
      EXPECT_EQ(Outcome.Result, 23u);
      EXPECT_TRUE(Outcome.Terminated);
      EXPECT_TRUE(Outcome.Untouched);
    }
  }
  // The bound is generous for slow machines, yet producing 2^40 blanks one by one would still
  // overrun it.
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5));

  // A width written in the format is read without an overflow check, so it
  // wraps modulo 2^64: 2^64 + 1 is a width of 1.
  ExpectEveryCombo(u"%18446744073709551617d|", Slots(5), u"5|");

  // Huge left and right padding in write mode is blanks (or zeros) up to the
  // reserved slot, even where the count does not fit the signed range.
  const struct {
    const char16_t *Format;
    std::vector<UINT64> Arguments;
    // Seven characters fit in the buffer of 8. Left-aligned 42 is followed by five blanks, and a
    // sign takes one place ahead of six zeros.
    const char16_t *Written;
  } Written[] = {
      {u"%*d", Slots(Half + 3, 42), u"       "}, {u"%-*d", Slots(AllOnes, 42), u"42     "},
      {u"%.*d", Slots(AllOnes, 42), u"0000000"}, {u"%+.*d", Slots(AllOnes, 42), u"+000000"},
      {u"%-*s", Slots(Half, u"ab"), u"ab     "},
  };
  for (const auto &Case : Written) {
    SCOPED_TRACE(Show(Case.Format));
    for (Combo Which : AllCombos) {
      SCOPED_TRACE(ComboName(Which));
      const WriteOutcome Outcome = WriteFormat(Which, Case.Format, Case.Arguments, 8);
      EXPECT_EQ(Show(Outcome.Text), Show(Case.Written));
      EXPECT_TRUE(Outcome.Terminated);
      EXPECT_TRUE(Outcome.Untouched);
    }
  }
}

} // namespace
