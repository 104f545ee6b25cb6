// SPDX-License-Identifier: MIT
// Properties over generated formats and arguments:
// - count-only mode gives the length that the write pass produces into a
//   buffer just large enough, in every width combination, and the four
//   combinations agree on the text;
// - a write into a shorter buffer is a terminated prefix of the full text;
// - decimal and hexadecimal numbers agree with the C library wherever the
//   two format languages mean the same thing.
#include "FormatHarness.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace format_test;

namespace {

// Builds random formats with the argument slots they use and checks that counting, a full write
// and a cut-off write of the same case fit together, then compares numeric directives with
// snprintf. CaseGenerator assembles each format from literal runs and directives, pushing a slot
// at the point where the format calls for one, so slot order follows format order. Slots hold
// addresses of the pool entries below, which therefore have static lifetime. The generator is
// seeded with a constant, and its one random engine makes each case depend on the draws before it.
constexpr UINTN AllOnes = ~static_cast<UINTN>(0);

// Directive picks entries with Below(6) here and in WidePool, and with Below(3) in GuidPool and
// TimePool, so those bounds have to change together with the number of entries.
const char *const AsciiPool[] = {"", "a", "ab", "Hello", "0123456789abcdef", "\xE9t\xE9"};
const char16_t *const WidePool[] = {
    u"", u"x", u"xyz", u"Pci(0x1,0x2)", u"\x263A\x00E9\x0100", u"a longer string of thirty-two.."};
const EFI_GUID GuidPool[] = {
    {0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}},
    {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}};
const EFI_TIME TimePool[] = {{2024, 12, 19, 10, 58, 30, 0, 0, 0, 0, 0},
                             {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                             {65535, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0}};

class CaseGenerator {
public:
  explicit CaseGenerator(UINT64 Seed) : Random(Seed) {}

  struct Case {
    std::u16string Format;
    std::vector<UINT64> Arguments;
    bool WideOnly = false; // holds units an ASCII format cannot
  };

  // Joins zero to nine pieces, about a third of them literal text. Directive reports false only
  // for the last piece, so the break drops nothing that was still to come. When arguments are cut,
  // Below(size) is at most size - 1, so at least one slot goes: three slots become zero, one or
  // two.
  Case Next() {
    Case Out;
    const unsigned Pieces = Below(10);
    for (unsigned Piece = 0; Piece < Pieces; ++Piece) {
      if (Below(3) == 0)
        Literal(Out);
      else if (!Directive(Out, Piece + 1 == Pieces))
        break;
    }
    // Now and then the caller passes fewer arguments than the format uses.
    if (!Out.Arguments.empty() && Below(10) == 0)
      Out.Arguments.resize(Below(static_cast<unsigned>(Out.Arguments.size())));
    return Out;
  }

private:
  // The distribution includes both ends, so the result is 0 to Bound - 1. Bound must be at least
  // 1, because 0 - 1 wraps to the largest unsigned value.
  unsigned Below(unsigned Bound) {
    return static_cast<unsigned>(std::uniform_int_distribution<unsigned>(0, Bound - 1)(Random));
  }

  void Literal(Case &Out) {
    static const char16_t Plain[] = u"abcXYZ09()|,.:- ";
    const unsigned Length = 1 + Below(4);
    for (unsigned I = 0; I < Length; ++I) {
      switch (Below(12)) {
      case 0:
        Out.Format += u'\n';
        break;
      case 1:
        Out.Format += u'\r';
        break;
      case 2:
        Out.Format += char16_t(0xE9);
        break;
      case 3:
        Out.Format += char16_t(0x263A);
        Out.WideOnly = true;
        break;
      default:
        // The - 1 leaves out the array's terminating zero, which would otherwise land inside the
        // format. Plain has no percent sign, so literal text cannot open a directive.
        Out.Format += Plain[Below(sizeof(Plain) / sizeof(Plain[0]) - 1)];
      }
    }
  }

  UINT64 Integer() {
    switch (Below(6)) {
    case 0:
      return Below(10);
    case 1:
      return Below(100000);
    case 2:
      return static_cast<UINT64>(-static_cast<INT64>(Below(100000)));
    case 3:
      // The low 32 bits stay at 0xFFFFFFFD to 0xFFFFFFFF while the high half varies from 0 to 4,
      // so a directive without "l" meets set bits above its range.
      return 0xFFFFFFFFULL - Below(3) + (Below(2) ? 0x100000000ULL * Below(5) : 0);
    case 4:
      return 0x8000000000000000ULL + Below(3) - 1;
    default:
      return Random();
    }
  }

  UINT64 Status() {
    switch (Below(4)) {
    case 0:
      return Below(8);
    case 1:
      return EFI_ERROR_BIT | Below(40);
    case 2:
      return Random();
    default:
      return EFI_ERROR_BIT | Random();
    }
  }

  // Appends one directive; false when the format ended inside it.
  bool Directive(Case &Out, bool Last) {
    static const char16_t Modifiers[] = u"-+ ,lL.0";
    static const char16_t Conversions[] = u"duxXpcasSgtr%i#\n\r";
    Out.Format += u'%';
    const unsigned Count = Below(5);
    for (unsigned I = 0; I < Count; ++I) {
      switch (Below(4)) {
      case 0: {
        Out.Format += u'*';
        const unsigned Kind = Below(100);
        if (Kind == 0) {
          // A width this large can push the count past FullWriteLimit, where the test makes just a
          // 64-unit write, so it is drawn for one star in a hundred.
          Out.Arguments.push_back(Below(2) ? AllOnes : (1ULL << 40));
        } else {
          Out.Arguments.push_back(Below(24));
        }
        break;
      }
      case 1:
        // Digits from separate rounds run together into one number: "12" followed by "7" reads as
        // 127, and four rounds of two digits reach eight digits.
        Out.Format += static_cast<char16_t>(u'1' + Below(9));
        if (Below(6) == 0)
          Out.Format += static_cast<char16_t>(u'0' + Below(10));
        break;
      default:
        Out.Format += Modifiers[Below(sizeof(Modifiers) / sizeof(Modifiers[0]) - 1)];
      }
    }
    // Slots already pushed for a star stay in the list, but no conversion value is added, since
    // the format stops before the conversion.
    if (Last && Below(8) == 0)
      return false; // the format ends inside the directive
    const char16_t Conversion =
        Conversions[Below(sizeof(Conversions) / sizeof(Conversions[0]) - 1)];
    Out.Format += Conversion;
    switch (Conversion) {
    case u'd':
    case u'u':
    case u'x':
    case u'X':
    case u'p':
      Out.Arguments.push_back(Integer());
      break;
    case u'c':
      Out.Arguments.push_back(Below(4) == 0 ? 0 : Random() & 0xFFFFF);
      break;
    case u'a':
      Out.Arguments.push_back(Below(8) == 0 ? 0 : FormatSlot(AsciiPool[Below(6)]));
      break;
    case u's':
    case u'S':
      Out.Arguments.push_back(Below(8) == 0 ? 0 : FormatSlot(WidePool[Below(6)]));
      break;
    case u'g':
      Out.Arguments.push_back(Below(4) == 0 ? 0 : FormatSlot(&GuidPool[Below(3)]));
      break;
    case u't':
      Out.Arguments.push_back(Below(4) == 0 ? 0 : FormatSlot(&TimePool[Below(3)]));
      break;
    case u'r':
      Out.Arguments.push_back(Status());
      break;
    default:
      break;
    }
    return true;
  }

  std::mt19937_64 Random;
};

constexpr unsigned PropertyCases = 120000;
constexpr UINTN FullWriteLimit = 4096;

TEST(FormatProperty, CountEqualsWriteAndShortWritesArePrefixes) {
  CaseGenerator Generator(0x5EED0F0E);
  // A separate engine picks the buffer sizes, so these draws do not shift the formats that
  // Generator produces.
  std::mt19937 Sizes(7);
  unsigned Checked = 0;
  for (unsigned Index = 0; Index < PropertyCases; ++Index) {
    const CaseGenerator::Case Case = Generator.Next();
    const UINTN Count = CountFormat(true, Case.Format, Case.Arguments);
    std::u16string Reference; // the CHAR16 format, CHAR16 output text
    bool Failed = false;
    for (Combo Which : AllCombos) {
      if (Case.WideOnly && !Which.WideFormat)
        continue;
      const UINTN ComboCount = CountFormat(Which.WideFormat, Case.Format, Case.Arguments);
      Failed |= ComboCount != Count;
      EXPECT_EQ(ComboCount, Count) << "case " << Index << ": " << Show(Case.Format);
      if (Count > FullWriteLimit) {
        // Too long to hold in full (a huge "*" width, or width digits that
        // ran together); a short write still fills its buffer.
        const WriteOutcome Short = WriteFormat(Which, Case.Format, Case.Arguments, 64);
        Failed |= Short.Result != 63 || !Short.Terminated || !Short.Untouched;
        continue;
      }
      const WriteOutcome Full = WriteFormat(Which, Case.Format, Case.Arguments, Count + 1);
      const std::u16string Expected =
          Reference.empty() ? Full.Text : (Which.WideOutput ? Reference : Narrowed(Reference));
      if (Which.WideFormat && Which.WideOutput)
        Reference = Full.Text;
      const bool FullOk =
          Full.Result == Count && Full.Terminated && Full.Untouched &&
          (Which.WideOutput ? Full.Text == Expected : Full.Text == Narrowed(Expected));
      Failed |= !FullOk;
      EXPECT_TRUE(FullOk) << "case " << Index << " " << ComboName(Which) << ": "
                          << Show(Case.Format) << " gave " << Show(Full.Text) << " (" << Full.Result
                          << ") for a count of " << Count;
      // With nothing to cut there is no shorter buffer to try, and Count - 1 below would wrap.
      if (Count == 0)
        continue;
      // Size runs from 1 to Count, always short of the Count + 1 that a full write needs. With a
      // count of 5, a size of 3 must give two characters and the terminator; a size of 1 leaves
      // room for the terminator alone.
      const UINTN Size = 1 + std::uniform_int_distribution<UINTN>(0, Count - 1)(Sizes);
      const WriteOutcome Short = WriteFormat(Which, Case.Format, Case.Arguments, Size);
      const bool ShortOk = Short.Result == Size - 1 && Short.Terminated && Short.Untouched &&
                           Short.Text == Full.Text.substr(0, Size - 1);
      Failed |= !ShortOk;
      EXPECT_TRUE(ShortOk) << "case " << Index << " " << ComboName(Which) << ": "
                           << Show(Case.Format) << " in " << Size << " gave " << Show(Short.Text)
                           << " of " << Show(Full.Text);
    }
    ++Checked;
    if (Failed && ::testing::Test::HasFailure())
      break; // one reported case is enough to debug
  }
  EXPECT_EQ(Checked, PropertyCases);
}

// Numbers where the two languages coincide: "d" with "-", "+", blank and
// "0"; "u" and "x" with "-" and "0" (our "x" prints the C library's "X").
TEST(FormatProperty, NumbersAgreeWithTheCLibrary) {
  std::mt19937_64 Random(0xC11B);
  auto Below = [&](unsigned Bound) { return static_cast<unsigned>(Random() % Bound); };
  for (unsigned Index = 0; Index < 60000; ++Index) {
    const unsigned Kind = Below(3);
    const bool Long = Below(2) != 0;
    std::string Flags;
    const char *Allowed = Kind == 0 ? "-+ 0" : "-0";
    for (const char *Flag = Allowed; *Flag != 0; ++Flag)
      if (Below(3) == 0)
        Flags += *Flag;
    std::string Modifiers = Flags;
    if (Below(2))
      Modifiers += std::to_string(1 + Below(25));
    if (Below(2)) {
      // Appended in two steps: "." + string trips GCC 12's -O3 restrict check.
      Modifiers += '.';
      Modifiers += std::to_string(Below(22));
    }
    UINT64 Value = Random();
    // About half the values are replaced by -100000 to 99999, sign-extended to 64 bits. A
    // remainder of 40000 minus 100000 wraps as unsigned, and the INT32 cast turns its low half
    // back into -60000.
    if (Below(2))
      Value = static_cast<UINT64>(static_cast<INT64>(static_cast<INT32>(Value % 200000) - 100000));
    const char Ours[] = {'d', 'u', 'x'};
    const char Theirs[] = {'d', 'u', 'X'};
    const std::string OurFormat = "%" + Modifiers + (Long ? "l" : "") + Ours[Kind];
    const std::string TheirFormat = "%" + Modifiers + (Long ? "ll" : "") + Theirs[Kind];

    // Width stays at 25 or less, precision at 21 or less, and a 64-bit decimal needs at most 20
    // digits plus a sign, so 128 bytes hold the whole text.
    char Expected[128];
    if (Long)
      std::snprintf(Expected, sizeof Expected, TheirFormat.c_str(), Value);
    else
      std::snprintf(Expected, sizeof Expected, TheirFormat.c_str(), static_cast<UINT32>(Value));
    CHAR8 Actual[128];
    const UINT64 Slot[] = {Value};
    const FormatArgList List = {Slot, 1};
    FormatToBuffer(Actual, sizeof Actual, 0, OurFormat.c_str(), &List);
    ASSERT_STREQ(Actual, Expected) << OurFormat << " of " << Value;
  }
}

} // namespace
