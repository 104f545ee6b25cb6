// SPDX-License-Identifier: MIT
// The integer and string directives against references that do not share
// the engine's code, over edge values (every digit-count boundary in both
// radixes, the 32-bit and 64-bit limits) and random values, in all four
// width combinations, in count-only mode and cut off at every buffer size:
// - numbers against snprintf, for the directives whose texts coincide
//   (our "x" prints the C library's "X"; "l" is its "ll");
// - strings against a test-local model of the text item rules: the
//   precision cuts the text and pads it to the precision, the field pads
//   the result (snprintf's precision only cuts).
#include "FormatHarness.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace format_test;

namespace {

std::u16string Widen(const std::string &Text) {
  return std::u16string(Text.begin(), Text.end());
}

// The full text, then every shorter buffer: a terminated prefix of it.
void ExpectTextAndCuts(const std::u16string &Format, const std::vector<UINT64> &Arguments,
                       const std::u16string &Expected) {
  ExpectEveryCombo(Format, Arguments, Expected);
  for (Combo Which : AllCombos) {
    const std::u16string Want = Which.WideOutput ? Expected : Narrowed(Expected);
    for (UINTN Size = 1; Size <= Want.size(); ++Size) {
      const WriteOutcome Cut = WriteFormat(Which, Format, Arguments, Size);
      ASSERT_TRUE(Cut.Result == Size - 1 && Cut.Terminated && Cut.Untouched &&
                  Cut.Text == Want.substr(0, Size - 1))
          << ComboName(Which) << " in " << Size << " gave " << Show(Cut.Text);
    }
  }
}

std::vector<UINT64> EdgeValues() {
  std::vector<UINT64> Values = {0,
                                0x7FFFFFFF,
                                0x80000000,
                                0xFFFFFFFF,
                                0x100000000ULL,
                                0x7FFFFFFFFFFFFFFFULL,
                                0x8000000000000000ULL,
                                ~0ULL};
  UINT64 Power = 1;
  for (int Digits = 1; Digits <= 20; ++Digits) {
    Values.push_back(Power - 1);
    Values.push_back(Power);
    Values.push_back(Power + 1);
    if (Power > ~0ULL / 10)
      break;
    Power *= 10;
  }
  for (int Shift = 4; Shift < 64; Shift += 4) {
    Values.push_back((1ULL << Shift) - 1);
    Values.push_back(1ULL << Shift);
  }
  // Negative values for "d": each sign of each boundary.
  const size_t Positive = Values.size();
  for (size_t Index = 0; Index < Positive; ++Index)
    Values.push_back(0 - Values[Index]);
  std::mt19937_64 Random(0xD1FF);
  for (int Index = 0; Index < 400; ++Index)
    Values.push_back(Random() >> (Random() % 64)); // every magnitude
  return Values;
}

// How the C library is handed the value: the engine takes the low 32 bits
// of its slot, sign-extended for "d", or the whole slot with "l".
enum class Argument { Unsigned32, Signed32, Whole64 };

struct NumberShape {
  const char *Ours;
  const char *Theirs;
  Argument Passed;
};

// One row per directive shape: the engine's and the C library's spelling.
constexpr NumberShape NumberShapes[] = {
    {"%d", "%d", Argument::Signed32},           {"%u", "%u", Argument::Unsigned32},
    {"%x", "%X", Argument::Unsigned32},         {"%X", "%X", Argument::Unsigned32},
    {"%ld", "%lld", Argument::Whole64},         {"%lu", "%llu", Argument::Whole64},
    {"%lx", "%llX", Argument::Whole64},         {"%lX", "%llX", Argument::Whole64},
    {"%02x", "%02X", Argument::Unsigned32},     {"%04x", "%04X", Argument::Unsigned32},
    {"%08X", "%08X", Argument::Unsigned32},     {"%016lx", "%016llX", Argument::Whole64},
    {"%05d", "%05d", Argument::Signed32},       {"%021ld", "%021lld", Argument::Whole64},
    {"%5d", "%5d", Argument::Signed32},         {"%-5d", "%-5d", Argument::Signed32},
    {"%+d", "%+d", Argument::Signed32},         {"% ld", "% lld", Argument::Whole64},
    {"%.3d", "%.3d", Argument::Signed32},       {"%12.5lu", "%12.5llu", Argument::Whole64},
    {"%-20lx|", "%-20llX|", Argument::Whole64}, {"(0x%x,", "(0x%X,", Argument::Unsigned32},
};

TEST(ReferenceDifferential, NumbersMatchSnprintf) {
  const std::vector<UINT64> Values = EdgeValues();
  for (const NumberShape &Shape : NumberShapes) {
    for (UINT64 Value : Values) {
      char Expected[64];
      switch (Shape.Passed) {
      case Argument::Whole64:
        std::snprintf(Expected, sizeof Expected, Shape.Theirs,
                      static_cast<unsigned long long>(Value));
        break;
      case Argument::Signed32:
        std::snprintf(Expected, sizeof Expected, Shape.Theirs, static_cast<INT32>(Value));
        break;
      case Argument::Unsigned32:
        std::snprintf(Expected, sizeof Expected, Shape.Theirs, static_cast<UINT32>(Value));
        break;
      }
      SCOPED_TRACE(std::string(Shape.Ours) + " of " + std::to_string(Value));
      ExpectTextAndCuts(Widen(Shape.Ours), Slots(Value), Widen(Expected));
      if (::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure())
        return; // one reported value is enough to debug
    }
  }
}

// The text item rules, written out: L is the text cut to the precision
// when one is given; M is the larger of the precision (0 when none is
// given) and L; the text is M - L blanks and its first L characters, in a
// field of Width blanks on the side "-" does not choose.
std::string ModelText(const std::string &Text, bool LeftAlign, int Width, int Precision) {
  const size_t Length = Precision >= 0 && static_cast<size_t>(Precision) < Text.size()
                            ? static_cast<size_t>(Precision)
                            : Text.size();
  const size_t M = Precision > 0 && static_cast<size_t>(Precision) > Length
                       ? static_cast<size_t>(Precision)
                       : Length;
  std::string Item = std::string(M - Length, ' ') + Text.substr(0, Length);
  if (Width > 0 && static_cast<size_t>(Width) > M) {
    const std::string Field(static_cast<size_t>(Width) - M, ' ');
    Item = LeftAlign ? Item + Field : Field + Item;
  }
  return Item;
}

TEST(ReferenceDifferential, StringsMatchTheTextItemModel) {
  std::vector<std::string> Texts = {"", "a", "ab", "PciRoot", "0123456789abcdefghijklmnopqrst"};
  std::mt19937 Random(0x57A1);
  for (int Index = 0; Index < 60; ++Index) {
    std::string Text(Random() % 40, ' ');
    for (char &C : Text)
      C = static_cast<char>('!' + Random() % 94);
    Texts.push_back(Text);
  }
  for (const std::string &Text : Texts) {
    const std::u16string WideText = Widen(Text);
    for (int Form = 0; Form < 48; ++Form) {
      const bool LeftAlign = (Form & 1) != 0;
      const int Width = (Form >> 1) % 4 == 0 ? 0 : static_cast<int>(Random() % 45);
      const int Precision = (Form >> 3) % 2 == 0 ? -1 : static_cast<int>(Random() % 45);
      std::string Modifiers = LeftAlign ? "-" : "";
      if (Width > 0)
        Modifiers += std::to_string(Width);
      if (Precision >= 0) {
        Modifiers += '.';
        Modifiers += std::to_string(Precision);
      }
      const std::u16string Expected = Widen(ModelText(Text, LeftAlign, Width, Precision));
      SCOPED_TRACE("\"" + Text + "\" with %" + Modifiers);
      ExpectTextAndCuts(Widen("%" + Modifiers + "a|"), Slots(Text.c_str()), Expected + u"|");
      ExpectTextAndCuts(Widen("%" + Modifiers + "s|"), Slots(WideText.c_str()), Expected + u"|");
      if (::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure())
        return;
    }
  }
}

} // namespace
