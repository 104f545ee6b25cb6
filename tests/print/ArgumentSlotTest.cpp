// SPDX-License-Identifier: MIT
// FillChars, and how typed arguments become slots that the engine reads no
// further than it was given.
#include "FormatHarness.h"

#include <gtest/gtest.h>
#include <memory>

using namespace format_test;

namespace {

// Each typed argument becomes one slot: integers extended by their own
// signedness, enums as their values, pointers as addresses.
enum SmallEnum : INT16 { Negative = -2 };
enum class ByteEnum : UINT8 { High = 0xC8 };
static_assert(FormatSlot(-1) == ~0ULL);
static_assert(FormatSlot(static_cast<INT8>(-128)) == 0xFFFFFFFFFFFFFF80ULL);
static_assert(FormatSlot(static_cast<UINT32>(0xFFFFFFFF)) == 0xFFFFFFFFULL);
static_assert(FormatSlot(static_cast<UINT8>(0xFF)) == 0xFFULL);
static_assert(FormatSlot(static_cast<CHAR16>(0xFFFF)) == 0xFFFFULL);
static_assert(FormatSlot(Negative) == 0xFFFFFFFFFFFFFFFEULL);
static_assert(FormatSlot(ByteEnum::High) == 0xC8ULL);
static_assert(FormatSlot(true) == 1);
static_assert(FormatSlot(nullptr) == 0);
static_assert(FormatSlot(static_cast<INT64>(-5)) == 0xFFFFFFFFFFFFFFFBULL);

TEST(FormatArguments, PointersAreAddresses) {
  static const char16_t Text[] = u"x";
  EXPECT_EQ(FormatSlot(Text), reinterpret_cast<UINT64>(&Text[0]));
  CHAR8 Out[32];
  EXPECT_EQ(FormatVariadic(Out, 32, 0, "%16p", reinterpret_cast<VOID *>(0xABCDEF)), 16u);
  EXPECT_STREQ(Out, "0000000000ABCDEF");
  EXPECT_EQ(FormatVariadic(Out, 32, 0, "%d|%u", static_cast<INT8>(-5), static_cast<UINT8>(250)),
            6u);
  EXPECT_STREQ(Out, "-5|250");
  EXPECT_EQ(FormatVariadic(Out, 32, 0, "%ld", Negative), 2u);
  EXPECT_STREQ(Out, "-2");
}

// The slots sit in a heap block of exactly their size, so AddressSanitizer
// reports a read past the last one; surplus directives print as if given 0.
TEST(FormatArguments, NothingIsReadPastTheGivenSlots) {
  const struct {
    std::vector<UINT64> Given;
    const char *Format;
    const char *Expected;
  } Table[] = {
      {{}, "%d%x%s%c|%*d|%.*a", "00<null string> |0|"},
      {{7}, "%d %d %d", "7 0 0"},
      {{4, 8}, "%*d|%d", "   8|0"},
      {{4, 8}, "%*.*d|", "00000000|"},
      {{0, 0, 0}, "%g%t%r%d", "<null guid><null time>Success0"},
  };
  for (const auto &Case : Table) {
    SCOPED_TRACE(Case.Format);
    const UINTN Given = Case.Given.size();
    std::unique_ptr<UINT64[]> Exact(new UINT64[Given]);
    for (UINTN Index = 0; Index < Given; ++Index)
      Exact[Index] = Case.Given[Index];
    const FormatArgList List = {Exact.get(), Given};
    CHAR8 Out[64];
    FormatToBuffer(Out, 64, 0, Case.Format, &List);
    EXPECT_STREQ(Out, Case.Expected);
  }
  // No list at all, or a list whose slots are missing, is an empty list.
  CHAR8 Out[16];
  EXPECT_EQ(FormatToBuffer(Out, 16, 0, "%d%s", nullptr), 14u);
  EXPECT_STREQ(Out, "0<null string>");
  const FormatArgList Missing = {nullptr, 5};
  EXPECT_EQ(FormatToBuffer(Out, 16, 0, "%x", &Missing), 1u);
  EXPECT_STREQ(Out, "0");
}

// The list is only read: the same list gives the same text twice.
TEST(FormatArguments, ListSurvivesACountAndAWrite) {
  const UINT64 Slots[] = {3, 0x1F, FormatSlot(u"ab")};
  const FormatArgList List = {Slots, 3};
  const UINTN Count =
      FormatToBuffer(nullptr, 0, FMT_MEASURE_ONLY | FMT_WIDE_FORMAT, u"%*x|%s", &List);
  CHAR16 Out[16];
  EXPECT_EQ(FormatToBuffer(Out, 16, FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT, u"%*x|%s", &List), Count);
  EXPECT_EQ(std::u16string(Out), u" 1F|ab");
  EXPECT_EQ(Slots[0], 3u);
}

TEST(FormatFillChars, WritesWholeUnitsBeforeTheLimit) {
  const struct {
    const char *Name;
    INTN Repeat;
    UINTN Unit;
    UINTN LimitOffset;
    UINTN Advance;
    const char *Bytes; // expected first 8 bytes, '.' for untouched
  } Table[] = {
      {"three bytes", 3, 1, 8, 3, "AAA....."},
      {"three units", 3, 2, 8, 6,
       "A\x26"
       "A\x26"
       "A\x26.."},
      {"stops at the limit", 9, 1, 5, 5, "AAAAA..."},
      {"wide stops at the limit", 9, 2, 6, 6,
       "A\x26"
       "A\x26"
       "A\x26.."},
      {"no partial unit before an odd limit", 9, 2, 5, 4,
       "A\x26"
       "A\x26...."},
      {"zero count", 0, 1, 8, 0, "........"},
      {"negative count", -4, 2, 8, 0, "........"},
      {"limit at the cursor", 3, 1, 0, 0, "........"},
      {"unknown unit size", 3, 4, 8, 0, "........"},
  };
  for (const auto &Case : Table) {
    SCOPED_TRACE(Case.Name);
    UINT8 Buffer[8];
    for (UINT8 &Byte : Buffer)
      Byte = '.';
    VOID *End = FillChars(Buffer, Buffer + Case.LimitOffset, Case.Repeat, 0x2641, Case.Unit);
    EXPECT_EQ(static_cast<UINT8 *>(End), Buffer + Case.Advance);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(Buffer), 8), std::string(Case.Bytes, 8));
  }
  // A limit below the cursor writes nothing.
  UINT8 Buffer[4] = {'.', '.', '.', '.'};
  EXPECT_EQ(FillChars(Buffer + 2, Buffer, 2, 'A', 1), Buffer + 2);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(Buffer), 4), "....");
}

} // namespace
