// SPDX-License-Identifier: MIT
// Decimal and hexadecimal text conversion: value, status and end pointer per
// row, with Data and EndPointer checked untouched where the text is refused.
#include "base/NumericText.h"

#include "tests/base/ExactText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

namespace {

// Largest UINT64, 2^64 - 1. The tables expect it for the exact maximum and also for each
// overflowing text, so only the status and the end index tell those rows apart.
constexpr UINT64 AllOnes = ~0ULL;
// Loaded into Data before a call. No row expects this value, so a converter that returns without
// storing a result fails the value check, and a refused call is recognised by finding it still
// there.
constexpr UINTN Untouched = 0x5A5A5A5A5A5A5A5AULL;
// End index for hex rows whose x has no zero before it. The end pointer then goes back to the very
// first character, even over blanks already skipped: " X1F" gives 0, not 1.
constexpr std::size_t StartOfText = 0;

// One table row: the text, and the three results a converter must give for it. Value is checked on
// EFI_UNSUPPORTED rows too, where the converter must store AllOnes rather than leave Data alone.
struct ConversionCase {
  const char *Name;
  std::u16string_view Text;
  EFI_STATUS Status;
  UINT64 Value;
  std::size_t End; // index of the character EndPointer must designate
};

using Converter = EFI_STATUS (*)(const CHAR16 *, CHAR16 **, UINTN *);

// Runs each row twice, with and without an end pointer, over the half-open range from Begin to
// End. The end pointer is compared by address, so it must lie inside the very buffer that was
// passed in. Data is reset between the two calls, because a value left by the first would hide a
// second call that stores nothing.
void CheckConversions(Converter Convert, const ConversionCase *Begin, const ConversionCase *End) {
  for (const ConversionCase *C = Begin; C != End; ++C) {
    SCOPED_TRACE(C->Name);
    ExactText Text(C->Text);
    CHAR16 *EndPointer = nullptr;
    UINTN Data = Untouched;
    EXPECT_EQ(Convert(Text.Get(), &EndPointer, &Data), C->Status);
    EXPECT_EQ(Data, C->Value);
    EXPECT_EQ(EndPointer, Text.At(C->End));
    // Without an end pointer the status and value are the same.
    Data = Untouched;
    EXPECT_EQ(Convert(Text.Get(), nullptr, &Data), C->Status);
    EXPECT_EQ(Data, C->Value);
  }
}

// A text with no digits is a success with value 0, and the end index shows how far the scan went:
// 3 for " \t ", 0 for "-5". On overflow the end pointer stays on the digit that did not fit. In
// "18446744073709551616" the first 19 digits fit and the 20th does not, so the index is 19; a one
// with twenty zeros still fits after 20 digits and stops at index 20.
const ConversionCase DecimalCases[] = {
    {"blanks, zeros, digits, tail", u"  0042abc", EFI_SUCCESS, 42, 6},
    {"largest value", u"18446744073709551615", EFI_SUCCESS, AllOnes, 20},
    {"largest value after zeros", u"00018446744073709551615", EFI_SUCCESS, AllOnes, 23},
    {"one past largest stops at last digit", u"18446744073709551616", EFI_UNSUPPORTED, AllOnes, 19},
    {"twenty nines", u"99999999999999999999", EFI_UNSUPPORTED, AllOnes, 19},
    {"far past largest", u"100000000000000000000", EFI_UNSUPPORTED, AllOnes, 20},
    {"hex prefix is not decimal", u"0x10", EFI_SUCCESS, 0, 1},
    {"empty", u"", EFI_SUCCESS, 0, 0},
    {"blanks only", u" \t ", EFI_SUCCESS, 0, 3},
    {"zeros only", u"000", EFI_SUCCESS, 0, 3},
    {"tab and blank", u"\t 7", EFI_SUCCESS, 7, 3},
    {"sign refused", u"-5", EFI_SUCCESS, 0, 0},
    {"plus refused", u"+5", EFI_SUCCESS, 0, 0},
    {"blank ends the number", u"12 34", EFI_SUCCESS, 12, 2},
    {"newline is not white space", u"\n5", EFI_SUCCESS, 0, 0},
    {"zero after blanks then blank", u" 0 5", EFI_SUCCESS, 0, 2},
    {"wide code unit with a digit's low byte", u"\u0131", EFI_SUCCESS, 0, 0},
    {"non-ASCII digit", u"\u0661", EFI_SUCCESS, 0, 0},
    {"colon right after nine", u"9:", EFI_SUCCESS, 9, 1},
};

// An x counts as a prefix only directly after at least one zero, and several zeros will do:
// "000X1F" is 31. In "0 x1" the blank ends the number at index 1. After a prefix a second x is
// just a non-digit, so "0x0x1" stops at index 3. Overflow depends on significant digits: six zeros
// and sixteen F's fit, while seventeen F's stop at index 16.
const ConversionCase HexCases[] = {
    {"prefix only", u"0x", EFI_SUCCESS, 0, 2},
    {"upper prefix only", u"0X", EFI_SUCCESS, 0, 2},
    {"zeros then prefix", u"00x", EFI_SUCCESS, 0, 3},
    {"prefix without zero", u"x10", EFI_SUCCESS, 0, StartOfText},
    {"blank then prefix without zero", u" X1F", EFI_SUCCESS, 0, StartOfText},
    {"blank, zero, prefix", u" 0x1F", EFI_SUCCESS, 31, 5},
    {"zero, blank, x", u"0 x1", EFI_SUCCESS, 0, 1},
    {"sixteen digits", u"FFFFFFFFFFFFFFFF", EFI_SUCCESS, AllOnes, 16},
    {"seventeen digits", u"FFFFFFFFFFFFFFFFF", EFI_UNSUPPORTED, AllOnes, 16},
    {"one then sixteen zeros", u"10000000000000000", EFI_UNSUPPORTED, AllOnes, 16},
    {"leading zeros do not count", u"000000FFFFFFFFFFFFFFFF", EFI_SUCCESS, AllOnes, 22},
    {"prefix and sixteen digits", u"0xffffffffffffffff", EFI_SUCCESS, AllOnes, 18},
    {"tab, blank, digits, tail", u"\t 1fG", EFI_SUCCESS, 31, 4},
    {"no prefix", u"1F", EFI_SUCCESS, 31, 2},
    {"prefix", u"0x1F", EFI_SUCCESS, 31, 4},
    {"zeros and upper prefix", u"000X1F", EFI_SUCCESS, 31, 6},
    {"second prefix ends the digits", u"0x0x1", EFI_SUCCESS, 0, 3},
    {"mixed case", u"aBcDeF", EFI_SUCCESS, 0xABCDEF, 6},
    {"every digit", u"0123456789abcdef", EFI_SUCCESS, 0x0123456789ABCDEFULL, 16},
    {"not a digit", u"g", EFI_SUCCESS, 0, 0},
    {"empty", u"", EFI_SUCCESS, 0, 0},
    {"wide code unit with a letter's low byte", u"\u0141", EFI_SUCCESS, 0, 0},
    {"fullwidth digit", u"\uFF11", EFI_SUCCESS, 0, 0},
    {"sign refused", u"-1", EFI_SUCCESS, 0, 0},
};

TEST(DecimalTextToUintn, Conversions) {
  CheckConversions(DecimalTextToUintn, std::begin(DecimalCases), std::end(DecimalCases));
}

TEST(HexTextToUintn, Conversions) {
  CheckConversions(HexTextToUintn, std::begin(HexCases), std::end(HexCases));
}

// This routine returns only the value, so an overflowing text and the true maximum both come back
// as AllOnes. It can share the table because Value is filled in for the overflow rows as well.
TEST(HexTextToUint64, SameValuesAsHexTextToUintn) {
  for (const ConversionCase &C : HexCases) {
    SCOPED_TRACE(C.Name);
    ExactText Text(C.Text);
    EXPECT_EQ(HexTextToUint64(Text.Get()), C.Value);
  }
}

// Covers the refusals caused by a NULL argument. Where WithData is false, Data is never handed
// over, so its final check carries weight only in the NULL text rows.
TEST(NumericText, RefusedArgumentsWriteNothing) {
  ExactText Digits(u"123");
  struct Case {
    const char *Name;
    Converter Convert;
    const CHAR16 *Text;
    bool WithData;
  } const Cases[] = {
      {"decimal, NULL text", DecimalTextToUintn, nullptr, true},
      {"decimal, NULL data", DecimalTextToUintn, Digits.Get(), false},
      {"hex, NULL text", HexTextToUintn, nullptr, true},
      {"hex, NULL data", HexTextToUintn, Digits.Get(), false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    CHAR16 Marker = 0;
    // Points at a local rather than at NULL, so that a converter which clears the end pointer on
    // refusal is caught as well as one that advances it.
    CHAR16 *EndPointer = &Marker;
    UINTN Data = Untouched;
    EXPECT_EQ(C.Convert(C.Text, &EndPointer, C.WithData ? &Data : nullptr), EFI_INVALID_PARAMETER);
    EXPECT_EQ(EndPointer, &Marker);
    EXPECT_EQ(Data, Untouched);
  }
  // With no status to return, a refused text reads as 0, the same as a text that holds zero.
  EXPECT_EQ(HexTextToUint64(nullptr), 0u);
}

// The limit counts characters before the terminator: exactly StringLengthLimit is accepted and one
// more is refused outright, not cut short. The final 5 matters for HexTextToUint64, where a text
// of zeros alone would give 0 whether accepted or refused.
TEST(NumericText, LengthLimit) {
  // Zeros with a final 5: the value is 5 when the text is accepted.
  ExactText AtLimit(StringLengthLimit, u'0', u'5');
  ExactText OverLimit(StringLengthLimit + 1, u'0', u'5');
  for (Converter Convert : {DecimalTextToUintn, HexTextToUintn}) {
    CHAR16 *EndPointer = nullptr;
    UINTN Data = Untouched;
    EXPECT_EQ(Convert(AtLimit.Get(), &EndPointer, &Data), EFI_SUCCESS);
    EXPECT_EQ(Data, 5u);
    EXPECT_EQ(EndPointer, AtLimit.At(StringLengthLimit));

    CHAR16 Marker = 0;
    EndPointer = &Marker;
    Data = Untouched;
    EXPECT_EQ(Convert(OverLimit.Get(), &EndPointer, &Data), EFI_INVALID_PARAMETER);
    EXPECT_EQ(EndPointer, &Marker);
    EXPECT_EQ(Data, Untouched);
  }
  EXPECT_EQ(HexTextToUint64(AtLimit.Get()), 5u);
  EXPECT_EQ(HexTextToUint64(OverLimit.Get()), 0u);
}

// The expected length is the smaller of MaxSize and the index of the first NUL. The row with a NUL
// inside passes an explicit length of 5, since a view built from the bare literal would already
// end at the NUL and never test the stop at index 2.
TEST(WideStrLenBounded, Lengths) {
  struct Case {
    const char *Name;
    std::u16string_view Text;
    UINTN MaxSize;
    UINTN Expected;
  } const Cases[] = {
      {"three characters, bound 2", u"abc", 2, 2},
      {"three characters, bound 3", u"abc", 3, 3},
      {"three characters, bound 4", u"abc", 4, 3},
      {"three characters, bound 1", u"abc", 1, 1},
      {"empty, bound 5", u"", 5, 0},
      {"empty, bound 1", u"", 1, 0},
      {"one character, bound 1", u"a", 1, 1},
      {"one character, bound 2", u"a", 2, 1},
      {"NUL inside", std::u16string_view(u"ab\0cd", 5), 10, 2},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    ExactText Text(C.Text);
    EXPECT_EQ(WideStrLenBounded(Text.Get(), C.MaxSize), C.Expected);
  }
  EXPECT_EQ(WideStrLenBounded(nullptr, 10), 0u);
}

TEST(WideStrLenBounded, ReadsNothingAtOrPastTheBound) {
  // Exactly MaxSize code units and no terminator: a read at index MaxSize
  // would be reported by AddressSanitizer.
  for (UINTN MaxSize : {1u, 2u, 5u, 33u}) {
    auto Units = std::make_unique<CHAR16[]>(MaxSize);
    for (UINTN I = 0; I < MaxSize; ++I)
      Units[I] = u'a';
    // A result equal to MaxSize means no terminator was seen below the bound. A string of exactly
    // that length gives the same answer, as "abc" with bound 3 does.
    EXPECT_EQ(WideStrLenBounded(Units.get(), MaxSize), MaxSize);
  }
}

TEST(AsciiStrLenBounded, Lengths) {
  EXPECT_EQ(AsciiStrLenBounded(nullptr), 0u);
  EXPECT_EQ(AsciiStrLenBounded(""), 0u);
  EXPECT_EQ(AsciiStrLenBounded("a"), 1u);
  EXPECT_EQ(AsciiStrLenBounded("abc\0def"), 3u);

  // The longest accepted string, and one with no terminator within the limit
  // held in a block that ends right after the last byte the routine may read.
  auto AtLimit = std::make_unique<CHAR8[]>(StringLengthLimit + 1);
  std::fill_n(AtLimit.get(), StringLengthLimit, 'a');
  AtLimit[StringLengthLimit] = 0;
  EXPECT_EQ(AsciiStrLenBounded(AtLimit.get()), StringLengthLimit);
  // Overwrites the only terminator, in the last byte of the block. The result must then be
  // StringLengthLimit + 1, one more than an accepted string can give, which is how a caller can
  // tell the two apart.
  AtLimit[StringLengthLimit] = 'a';
  EXPECT_EQ(AsciiStrLenBounded(AtLimit.get()), StringLengthLimit + 1);
}

TEST(HexCharToValue, EveryDigit) {
  // Runs parallel to Values, index by index: index 10 is 'a' and index 16 is 'A', and both give
  // 10. A digit added to one list needs its value at the same place in the other.
  constexpr std::u16string_view Digits = u"0123456789abcdefABCDEF";
  constexpr UINTN Values[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                              11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
  for (std::size_t I = 0; I < Digits.size(); ++I)
    EXPECT_EQ(HexCharToValue(Digits[I]), Values[I]) << "digit index " << I;
}

} // namespace
