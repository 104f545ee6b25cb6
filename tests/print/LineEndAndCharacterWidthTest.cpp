// SPDX-License-Identifier: MIT
// Line-end translation, and how characters cross between ASCII and CHAR16
// formats, items and outputs.
#include "FormatHarness.h"

#include <gtest/gtest.h>

using namespace format_test;

namespace {

// Checks tables of formats against exact expected units, in two ways. Line-end rows expect the
// same text in every width combination and go through ExpectEveryCombo without arguments.
// Character rows fix one combination each, because a unit above 0xFF comes out differently in
// ASCII and CHAR16 output, and they call WriteFormat and CountFormat directly.
struct TextCase {
  const char16_t *Format;
  const char16_t *Expected;
};

TEST(FormatLineEnds, TranslatedInEveryCombination) {
  // A "\n" pairs with one "\r" directly before or after it, and a "\r" with no partner stays as it
  // is. In "\n\r\n" the first two characters form one line end and the last "\n" another. "%5\n"
  // pads the two-character line end with three blanks.
  const TextCase Table[] = {
      {u"a\nb", u"a\r\nb"},
      {u"a\n\rb", u"a\r\nb"},
      {u"a\rb", u"a\rb"},
      {u"a\r\nb", u"a\r\nb"},
      {u"a\r\r\nb", u"a\r\r\nb"},
      {u"\n\n", u"\r\n\r\n"},
      {u"\n\r\n", u"\r\n\r\n"},
      {u"\r", u"\r"},
      {u"a%\nb", u"a\r\nb"},
      {u"a%\n\rb", u"a\r\nb"},
      {u"a%\r\nb", u"a\r\nb"},
      {u"a%\rb", u"a\rb"},
      {u"a%5\nb", u"a   \r\nb"},
      {u"%-4\r|", u"\r   |"},
      {u"%-4\r\n|", u"\r\n  |"},
      // A line end is a text item: a precision cuts it.
      {u"%.1\n|", u"\r|"},
      {u"%.0\n|", u"|"},
  };
  for (const TextCase &Case : Table) {
    SCOPED_TRACE(Show(Case.Format));
    ExpectEveryCombo(Case.Format, {}, Case.Expected);
  }
}

// One call in one combination, with the exact units expected.
struct UnitCase {
  // Used as the trace text, since several rows share the format "%c" or "%s".
  const char *Name;
  Combo Which;
  std::u16string Format;
  std::vector<UINT64> Arguments;
  std::u16string Expected;
};

TEST(FormatCharacterWidths, UnitsCrossBetweenWidths) {
  static const char16_t Smiley[] = {0x263A, 0x00E9, 0};
  static const char HighAscii[] = {'x', static_cast<char>(0xE9), static_cast<char>(0xFF), 0};
  const Combo AsciiToAscii{false, false}, AsciiToWide{false, true}, WideToAscii{true, false},
      WideToWide{true, true};
  // Narrowing keeps the low byte, so 0x263A becomes 0x3A and 0x0125 becomes 0x25.
  const UnitCase Table[] = {
      {"%c keeps a CHAR16 unit in CHAR16 output", WideToWide, u"%c", Slots(0x263A), u"\x263A"},
      {"%c narrows to the low byte in ASCII output", WideToAscii, u"%c", Slots(0x263A), u"\x3A"},
      {"%c from an ASCII format in CHAR16 output", AsciiToWide, u"%c", Slots(0x263A), u"\x263A"},
      {"format character narrowed", WideToAscii, u"a\x263A\x00E9", {}, u"a\x3A\xE9"},
      {"format character kept", WideToWide, u"a\x263A\x00E9", {}, u"a\x263A\xE9"},
      {"%s characters narrowed", WideToAscii, u"%s", Slots(Smiley), u"\x3A\xE9"},
      {"%s characters kept", AsciiToWide, u"%s", Slots(Smiley), u"\x263A\xE9"},
      {"unknown conversion keeps its CHAR16 unit", WideToWide, u"%\x0125", {}, u"\x0125"},
      {"unknown conversion narrowed", WideToAscii, u"%\x0125", {}, u"\x25"},
      // ASCII units are unsigned: a high byte widens to 0x00E9, not 0xFFE9.
      {"high ASCII format byte widened", AsciiToWide, u"\x00E9\x00FF", {}, u"\x00E9\x00FF"},
      {"high ASCII format byte kept", AsciiToAscii, u"\x00E9", {}, u"\x00E9"},
      {"high ASCII %a byte widened", WideToWide, u"%a", Slots(HighAscii), u"x\xE9\xFF"},
      {"high ASCII unknown conversion widened", AsciiToWide, u"%\x00E9", {}, u"\x00E9"},
      {"high ASCII modifier is a conversion", AsciiToWide, u"%5\x00B5", {}, u"    \x00B5"},
  };
  for (const UnitCase &Case : Table) {
    SCOPED_TRACE(Case.Name);
    const WriteOutcome Outcome = WriteFormat(Case.Which, Case.Format, Case.Arguments, 32);
    EXPECT_EQ(Show(Outcome.Text), Show(Case.Expected));
    EXPECT_TRUE(Outcome.Terminated);
    EXPECT_TRUE(Outcome.Untouched);
    // CountFormat takes no output width, so the same number of units is expected whether the
    // output is narrowed or not.
    EXPECT_EQ(CountFormat(Case.Which.WideFormat, Case.Format, Case.Arguments),
              Case.Expected.size());
  }
}

} // namespace
