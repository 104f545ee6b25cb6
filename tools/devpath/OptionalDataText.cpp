// SPDX-License-Identifier: MIT
#include "tools/devpath/OptionalDataText.h"

#include "base/ByteOrder.h"
#include "tools/common/TextCodec.h"

namespace devpath {

namespace {

// Classifies optional data as none, ASCII, UCS-2 or binary. ViewOptionalData tries ASCII, then
// UCS-2, and falls back to binary, where Strings collects the printable runs. Both text tests
// judge the data as a whole, so a single unprintable character makes them refuse it.
constexpr std::size_t RunLength = 4; // shorter printable runs are mostly chance

bool PrintableAscii(std::uint32_t C) {
  return C >= 0x20 && C < 0x7F;
}

// A character a UCS-2 description or argument string holds: no control
// characters, surrogates or non-characters.
bool PrintableUnit(char16_t C) {
  return C >= 0x20 && !(C >= 0x7F && C < 0xA0) && !(C >= 0xD800 && C < 0xE000) && C != 0xFFFE &&
         C != 0xFFFF;
}

// UCS-2 when every unit is printable and either the string ends in its NUL
// (as firmware strings do) or every unit is ASCII; random binary of even
// length rarely passes either.
bool Ucs2Text(const std::vector<std::uint8_t> &Data, std::u16string *Text) {
  if (Data.size() < 2 || Data.size() % 2 != 0)
    return false;
  std::size_t Units = Data.size() / 2;
  const bool Terminated = ReadUnaligned16(Data.data() + Data.size() - 2) == 0;
  if (Terminated)
    --Units;
  bool AllAscii = true;
  for (std::size_t I = 0; I < Units; ++I) {
    const char16_t C = ReadUnaligned16(Data.data() + 2 * I);
    // Text may already hold the units before this one, so it is meaningful only when the function
    // returns true.
    if (!PrintableUnit(C))
      return false;
    AllAscii = AllAscii && PrintableAscii(C);
    *Text += C;
  }
  return Units > 0 && (Terminated || AllAscii);
}

// Drops at most one trailing NUL, so text followed by two is refused. A lone NUL leaves Length at
// 0 and is no text either.
bool AsciiText(const std::vector<std::uint8_t> &Data, std::string *Text) {
  std::size_t Length = Data.size();
  if (Length > 0 && Data[Length - 1] == 0)
    --Length;
  for (std::size_t I = 0; I < Length; ++I)
    if (!PrintableAscii(Data[I]))
      return false;
  Text->assign(Data.begin(), Data.begin() + Length);
  return Length > 0;
}

std::vector<std::string> Strings(const std::vector<std::uint8_t> &Data) {
  std::vector<std::string> Found;
  for (std::size_t I = 0; I < Data.size();) {
    std::size_t Wide = 0;
    while (I + 2 * Wide + 1 < Data.size() && PrintableAscii(Data[I + 2 * Wide]) &&
           Data[I + 2 * Wide + 1] == 0)
      ++Wide;
    if (Wide >= RunLength) {
      std::string Run;
      for (std::size_t K = 0; K < Wide; ++K)
        Run += static_cast<char>(Data[I + 2 * K]);
      Found.push_back(Run);
      I += 2 * Wide;
      continue;
    }
    std::size_t Narrow = 0;
    while (I + Narrow < Data.size() && PrintableAscii(Data[I + Narrow]))
      ++Narrow;
    if (Narrow >= RunLength) {
      Found.emplace_back(Data.begin() + I, Data.begin() + I + Narrow);
      I += Narrow;
    } else {
      // Steps one byte instead of past the short run, so that a wide run starting inside it is
      // still found: in A B 0 C 0 D 0 E 0 the start at A fails and the one at B yields "BCDE".
      ++I;
    }
  }
  return Found;
}

} // namespace

OptionalDataView ViewOptionalData(const std::vector<std::uint8_t> &Data) {
  OptionalDataView View;
  // The order of the tests matters where both would accept: the bytes 41 00 become ASCII "A" with
  // its NUL, not one unterminated UCS-2 unit.
  std::u16string Wide;
  if (Data.empty())
    View.Is = OptionalDataView::Encoding::None;
  else if (AsciiText(Data, &View.Text))
    View.Is = OptionalDataView::Encoding::Ascii;
  else if (Ucs2Text(Data, &Wide)) {
    View.Is = OptionalDataView::Encoding::Ucs2;
    View.Text = tool::Ucs2ToUtf8(Wide);
  } else {
    View.Is = OptionalDataView::Encoding::Binary;
    View.Text.clear();
    View.Strings = Strings(Data);
  }
  return View;
}

const char *EncodingName(OptionalDataView::Encoding Is) {
  switch (Is) {
  case OptionalDataView::Encoding::None:
    return "none";
  case OptionalDataView::Encoding::Ucs2:
    return "ucs2";
  case OptionalDataView::Encoding::Ascii:
    return "ascii";
  case OptionalDataView::Encoding::Binary:
    return "binary";
  }
  // Reached only by a value outside the enumerators.
  return "binary";
}

} // namespace devpath
