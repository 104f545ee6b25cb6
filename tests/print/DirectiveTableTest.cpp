// SPDX-License-Identifier: MIT
// Numbers, characters, strings and malformed directives, each row checked in
// all four width combinations and in count-only mode.
#include "FormatHarness.h"

#include <gtest/gtest.h>

using namespace format_test;

namespace {

// Pins down the text that each kind of directive produces, as tables of format, arguments and
// expected output. RunTable hands each row to ExpectEveryCombo, which writes it in the four width
// combinations and compares the count-only length as well. Arguments are built with Slots, so the
// type given there decides how a value is extended to 64 bits before the engine sees it. The last
// test calls FormatToBuffer directly, because it needs flag bits that the harness does not pass.
struct DirectiveCase {
  const char16_t *Format;
  std::vector<UINT64> Arguments;
  const char16_t *Expected;
};

// Built by subtraction because 2147483648 does not fit in a 32-bit int, so negating that literal
// would give a wider type. MinInt64 is written this way because its positive counterpart fits no
// signed 64-bit type.
constexpr INT32 MinInt32 = -2147483647 - 1;
constexpr INT64 MinInt64 = -9223372036854775807LL - 1;

// The checks are non-fatal, so one failing row does not hide the rest, and the trace names the
// format that failed.
void RunTable(const std::vector<DirectiveCase> &Table) {
  for (const DirectiveCase &Case : Table) {
    SCOPED_TRACE(Show(Case.Format));
    ExpectEveryCombo(Case.Format, Case.Arguments, Case.Expected);
  }
}

// Width includes the sign but precision counts digits only: -42 gives "-0042" for "%05d" and
// "-00042" for "%.5d". A given precision turns zero padding back into blanks, as does left
// alignment. Precision 0 with value 0 prints no digit, though a requested sign stays, while a
// point without digits still prints the 0. For "%u" the plus flag is ignored but the space flag is
// not.
TEST(FormatDirective, SignedAndUnsignedDecimal) {
  RunTable({
      {u"%5d", Slots(42), u"   42"},
      {u"%-5d", Slots(42), u"42   "},
      {u"%05d", Slots(-42), u"-0042"},
      {u"%+d", Slots(5), u"+5"},
      {u"% d", Slots(5), u" 5"},
      {u"%+ d", Slots(5), u"+5"},
      {u"%.3d", Slots(7), u"007"},
      {u"%8.3d", Slots(7), u"     007"},
      {u"%.5d", Slots(-42), u"-00042"},
      {u"%+05d", Slots(42), u"+0042"},
      {u"% 05d", Slots(42), u" 0042"},
      {u"%-05d", Slots(42), u"42   "},
      {u"%05.3d", Slots(42), u"  042"},
      {u"%l5d", Slots(INT64(-3)), u"   -3"},
      {u"%2d", Slots(12345), u"12345"},
      {u"%-2d", Slots(12345), u"12345"},
      {u"%u", Slots(-1), u"4294967295"},
      {u"%lu", Slots(INT64(-1)), u"18446744073709551615"},
      {u"%d", Slots(MinInt32), u"-2147483648"},
      {u"%ld", Slots(MinInt64), u"-9223372036854775808"},
      {u"%Ld", Slots(INT64(-1)), u"-1"},
      {u"%+u", Slots(5), u"5"},
      {u"% u", Slots(5), u" 5"},
      {u"%d", Slots(0), u"0"},
      {u"%.0d", Slots(0), u""},
      {u"%5.0d", Slots(0), u"     "},
      {u"%+.0d", Slots(0), u"+"},
      {u"%.d", Slots(0), u"0"},
      {u"%.0d", Slots(3), u"3"},
      // 32-bit conversions read the low half of the slot only.
      {u"%d", Slots(UINT64(0xFFFFFFFF80000000ULL)), u"-2147483648"},
      {u"%u", Slots(UINT64(0x100000007ULL)), u"7"},
      {u"%ld", Slots(UINT64(0x100000007ULL)), u"4294967303"},
      {u"%lu", Slots(UINT64(10000000000000000000ULL)), u"10000000000000000000"},
      {u"%d", Slots(1000000), u"1000000"},
      {u"%d", Slots(99), u"99"},
      {u"%d", Slots(100), u"100"},
      {u"%ld", Slots(INT64(4294967296LL)), u"4294967296"},
  });
}

// Grouping switches off both zero padding and precision: 1234 in "%,08d" is padded with blanks, 12
// in "%,.6d" stays "12", and a 0 is printed even with ".0". The commas count towards the width, so
// "12,345" in a field of 10 gets four blanks. Hexadecimal output ignores the flag.
TEST(FormatDirective, ThousandsGrouping) {
  RunTable({
      {u"%,d", Slots(1234567), u"1,234,567"},
      {u"%,d", Slots(-1234), u"-1,234"},
      {u"%,08d", Slots(1234), u"   1,234"},
      {u"%,.6d", Slots(12), u"12"},
      {u"%,u", Slots(1000), u"1,000"},
      {u"%,x", Slots(0x12345), u"12345"},
      {u"%,d", Slots(999), u"999"},
      {u"%,d", Slots(0), u"0"},
      {u"%,.0d", Slots(0), u"0"},
      {u"%,+d", Slots(123456), u"+123,456"},
      {u"%-,10d", Slots(12345), u"12,345    "},
      {u"%,ld", Slots(MinInt64), u"-9,223,372,036,854,775,808"},
      {u"%,lu", Slots(UINT64(~0ULL)), u"18,446,744,073,709,551,615"},
  });
}

// Both letters give upper-case digits; they differ in that "%8X" pads with zeros and "%8x" with
// blanks unless a "0" flag is given. A sign takes one place of the width, so 255 in "%+08x" has
// five zeros. "%p" reads the whole slot without an "l", pads with zeros and drops both sign flags.
TEST(FormatDirective, Hexadecimal) {
  RunTable({
      {u"%x", Slots(255), u"FF"},
      {u"%X", Slots(255), u"FF"},
      {u"%8X", Slots(255), u"000000FF"},
      {u"%8x", Slots(255), u"      FF"},
      {u"%08x", Slots(255), u"000000FF"},
      {u"%-5X", Slots(0xAB), u"AB   "},
      {u"%.4X", Slots(0xAB), u"00AB"},
      {u"%0-8x", Slots(42), u"2A      "},
      {u"%-08x", Slots(42), u"2A      "},
      // A "0" after a width starts a new width of 0, which replaces the 8.
      {u"%8-0x", Slots(42), u"2A"},
      {u"%8-0x|", Slots(42), u"2A|"},
      {u"%x", Slots(-1), u"FFFFFFFF"},
      {u"%x", Slots(UINT64(0x123456789ULL)), u"23456789"},
      {u"%lx", Slots(UINT64(0x123456789ULL)), u"123456789"},
      {u"%lX", Slots(UINT64(~0ULL)), u"FFFFFFFFFFFFFFFF"},
      {u"%+x", Slots(255), u"+FF"},
      {u"% x", Slots(255), u" FF"},
      {u"%+08x", Slots(255), u"+00000FF"},
      {u"%x", Slots(0xABCDEF), u"ABCDEF"},
      {u"%.0x", Slots(0), u""},
      {u"%p", Slots(0x1234), u"1234"},
      {u"%16p", Slots(0x1234), u"0000000000001234"},
      {u"%+p", Slots(0x1234), u"1234"},
      {u"% p", Slots(0x1234), u"1234"},
      {u"%p", Slots(UINT64(0xFEDCBA9876543210ULL)), u"FEDCBA9876543210"},
  });
}

// Precision both cuts and pads a text: "%.1a" keeps one character of "ab", while "%.5a"
// right-aligns it in five even with no width. When both are given, the width sets the field, so
// "%5.2s" is three blanks and two letters. The replacement for a null string obeys the same rules,
// and a character of 0 prints as a blank.
TEST(FormatDirective, CharactersAndStrings) {
  static const char16_t Abc[] = u"abc";
  static const char16_t Empty[] = u"";
  RunTable({
      {u"%5a", Slots("ab"), u"   ab"},
      {u"%.1a", Slots("ab"), u"a"},
      {u"%.5a", Slots("ab"), u"   ab"},
      {u"%-5a|", Slots("ab"), u"ab   |"},
      {u"%.a", Slots("xyz"), u"x"},
      {u"%.*a", Slots(1, "xyz"), u"x"},
      {u"%a", Slots("xyz"), u"xyz"},
      {u"%a", Slots(nullptr), u"<null string>"},
      {u"%.3a", Slots(nullptr), u"<nu"},
      {u"%15s", Slots(nullptr), u"  <null string>"},
      {u"%5.2s", Slots(Abc), u"   ab"},
      {u"%s", Slots(Abc), u"abc"},
      {u"%S", Slots(Abc), u"abc"},
      {u"%-4S|", Slots(Abc), u"abc |"},
      {u"%.0s|", Slots(Abc), u"|"},
      {u"%s|", Slots(Empty), u"|"},
      {u"%3s|", Slots(Empty), u"   |"},
      {u"%c", Slots(0x41), u"A"},
      {u"%3c", Slots(0x41), u"  A"},
      {u"%-3c|", Slots(0x41), u"A  |"},
      {u"%c|", Slots(0), u" |"},
      {u"%.0c|", Slots(0x41), u"|"},
      {u"%.3c|", Slots(0x41), u"  A|"},
      // Only the low 16 bits of the slot are the character.
      {u"%c", Slots(UINT64(0x10041)), u"A"},
  });
}

// An unknown letter is printed as a one-character item that still obeys width and alignment, and
// whatever follows it is plain text, as in "%#x". A format that ends inside a directive prints
// only the blanks its width asks for: "ab%5" gives "ab" and five blanks. A "*" takes its slot even
// when a later width replaces it, so "%*4d" with 9 and 42 prints 42 in a field of 4.
TEST(FormatDirective, ModifiersAndMalformedDirectives) {
  RunTable({
      {u"%%", Slots(), u"%"},
      {u"%i", Slots(), u"i"},
      {u"%#x", Slots(), u"#x"},
      {u"%5%", Slots(), u"    %"},
      {u"%-3i|", Slots(), u"i  |"},
      {u"%*d", Slots(6, 42), u"    42"},
      {u"%-*d|", Slots(4, 7), u"7   |"},
      {u"%*.*d", Slots(8, 3, 7), u"     007"},
      {u"%.*d", Slots(4, 7), u"0007"},
      // A later width or precision replaces an earlier one.
      {u"%2*d", Slots(6, 42), u"    42"},
      {u"%*4d", Slots(9, 42), u"  42"},
      {u"%9.1.4d", Slots(7), u"     0007"},
      {u"%ll5lu", Slots(UINT64(~0ULL)), u"18446744073709551615"},
      {u"abc%", Slots(), u"abc"},
      {u"ab%5", Slots(), u"ab     "},
      {u"ab%-5", Slots(), u"ab     "},
      {u"ab%.7", Slots(), u"ab"},
      {u"%5.3", Slots(), u"     "},
      // The format ends with the directive: nothing after it is read.
      {u"%-2", Slots(), u"  "},
      // Directives that find no argument left take 0.
      {u"%d|%x|%s|%a|%c|%g|%t|%r", Slots(),
       u"0|0|<null string>|<null string>| |<null guid>|<null time>|Success"},
      {u"%d %d %d", Slots(1, 2), u"1 2 0"},
      {u"%*d|", Slots(), u"0|"},
  });
}

// Bits outside FMT_WIDE_OUTPUT, FMT_WIDE_FORMAT and FMT_MEASURE_ONLY that a
// caller passes must not leak into any directive.
TEST(FormatDirective, CallerBitsOutsideTheMaskHaveNoEffect) {
  const UINTN Noise = FMT_ALIGN_LEFT | FMT_SIGN_PLUS | FMT_SIGN_SPACE | FMT_GROUP_THOUSANDS |
                      FMT_ARG_64BIT | FMT_PAD_ZEROS | FMT_HEX_RADIX | FMT_WIDTH_SET |
                      FMT_WIDE_ITEM | FMT_PRECISION_SET | FMT_NUMERIC_ITEM | FMT_UNSIGNED_ARG |
                      0x8000 | (1ULL << 40);
  // The slots are chosen so that a leaked bit changes the text. The low half of 0x1FFFFFFFF is -1
  // as a 32-bit value, but a leaked FMT_ARG_64BIT would print 8589934591. A leaked left alignment
  // would move the blanks around 1234. The right text has 2 + 1 + 6 + 1 + 2 = 12 characters.
  const UINT64 Arguments[] = {FormatSlot(UINT64(0x1FFFFFFFFULL)), 1234, FormatSlot("ab")};
  const FormatArgList List = {Arguments, 3};
  CHAR16 Wide[64];
  EXPECT_EQ(
      FormatToBuffer(Wide, 64, Noise | FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT, u"%d|%6d|%a", &List),
      12u);
  EXPECT_EQ(std::u16string(Wide), u"-1|  1234|ab");
  CHAR8 Narrow[64];
  EXPECT_EQ(FormatToBuffer(Narrow, 64, Noise, "%d|%6d|%a", &List), 12u);
  EXPECT_STREQ(Narrow, "-1|  1234|ab");
  // The mode bit has to survive the masking that drops the others: without it, a NULL buffer of
  // size 0 would be refused and the result would be 0.
  EXPECT_EQ(FormatToBuffer(nullptr, 0, Noise | FMT_MEASURE_ONLY, "%d|%6d|%a", &List), 12u);
}

} // namespace
