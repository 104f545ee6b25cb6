// SPDX-License-Identifier: MIT
#include "FormatHarness.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace format_test {

namespace {

// Runs one format through the engine and turns the raw buffer into facts a test can compare.
// WriteFormat prepares the format in the wanted width, fills a byte buffer and a guard zone with a
// known pattern, makes the call and then reads the buffer back unit by unit. CountFormat makes the
// matching call without a buffer. ExpectEveryCombo ties the two together for each combination and
// reports differences as test failures.
constexpr UINT8 FillByte = 0xCD;
constexpr std::size_t GuardUnits = 16;

} // namespace

std::string ComboName(Combo Which) {
  std::string Name = Which.WideFormat ? "CHAR16 format" : "ASCII format";
  Name += Which.WideOutput ? ", CHAR16 output" : ", ASCII output";
  return Name;
}

std::string Show(const std::u16string &Text) {
  std::string Out;
  for (char16_t Unit : Text) {
    if (Unit >= 0x20 && Unit < 0x7F) {
      Out += static_cast<char>(Unit);
    } else {
      // The longest result is \x{FFFF}, eight characters and a terminator.
      char Hex[16];
      std::snprintf(Hex, sizeof Hex, "\\x{%X}", static_cast<unsigned>(Unit));
      Out += Hex;
    }
  }
  return Out;
}

std::u16string Narrowed(const std::u16string &Text) {
  std::u16string Out;
  for (char16_t Unit : Text)
    Out += static_cast<char16_t>(Unit & 0xFF);
  return Out;
}

namespace {

// Owns the format text in the width the engine will read. Get returns a pointer into these
// strings, so the object must outlive the call, and Get must be given the same WideFormat as the
// constructor, since Narrow is filled only for an ASCII format.
struct FormatImage {
  std::u16string Wide;
  std::string Narrow;

  FormatImage(const std::u16string &Format, bool WideFormat) : Wide(Format) {
    if (!WideFormat) {
      for (char16_t Unit : Format) {
        EXPECT_LT(Unit, 0x100) << "an ASCII format holds bytes only";
        Narrow += static_cast<char>(Unit & 0xFF);
      }
    }
  }
  const VOID *Get(bool WideFormat) const {
    return WideFormat ? static_cast<const VOID *>(Wide.c_str())
                      : static_cast<const VOID *>(Narrow.c_str());
  }
};

UINTN CallerFlags(Combo Which) {
  return (Which.WideFormat ? FMT_WIDE_FORMAT : 0) | (Which.WideOutput ? FMT_WIDE_OUTPUT : 0);
}

} // namespace

WriteOutcome WriteFormat(Combo Which, const std::u16string &Format,
                         const std::vector<UINT64> &Arguments, UINTN BufferSize) {
  const FormatImage Image(Format, Which.WideFormat);
  const std::size_t Unit = Which.WideOutput ? 2 : 1;
  // Sized in bytes for either width: 24 CHAR16 units and the 16 guard units take 80 bytes. The
  // engine is told BufferSize only, so an overrun lands in the guard zone.
  std::vector<UINT8> Buffer((BufferSize + GuardUnits) * Unit, FillByte);
  const FormatArgList List = {Arguments.data(), Arguments.size()};

  WriteOutcome Outcome;
  Outcome.Result = FormatToBuffer(Buffer.data(), BufferSize, CallerFlags(Which),
                                  Image.Get(Which.WideFormat), &List);

  auto UnitAt = [&](std::size_t Index) -> unsigned {
    // Joins the two bytes low byte first, the order in which a little-endian machine stores a
    // CHAR16.
    return Unit == 2 ? Buffer[2 * Index] | (Buffer[2 * Index + 1] << 8) : Buffer[Index];
  };
  auto Pristine = [&](std::size_t Index) {
    return Unit == 2 ? Buffer[2 * Index] == FillByte && Buffer[2 * Index + 1] == FillByte
                     : Buffer[Index] == FillByte;
  };
  const std::size_t Total = BufferSize + GuardUnits;
  // Limits the copy to the real buffer, so a result that is far too large becomes a failed check
  // instead of a read past the vector.
  const std::size_t Shown = Outcome.Result < Total ? Outcome.Result : Total;
  for (std::size_t Index = 0; Index < Shown; ++Index)
    Outcome.Text += static_cast<char16_t>(UnitAt(Index));
  Outcome.Terminated = Outcome.Result < Total && UnitAt(Outcome.Result) == 0;
  Outcome.Untouched = true;
  // Starts behind the terminator and also covers unused room inside BufferSize, so clearing the
  // rest of the buffer counts as a stray write.
  for (std::size_t Index = Outcome.Result + 1; Index < Total; ++Index)
    Outcome.Untouched = Outcome.Untouched && Pristine(Index);
  return Outcome;
}

UINTN CountFormat(bool WideFormat, const std::u16string &Format,
                  const std::vector<UINT64> &Arguments) {
  const FormatImage Image(Format, WideFormat);
  const FormatArgList List = {Arguments.data(), Arguments.size()};
  return FormatToBuffer(nullptr, 0,
                        FMT_MEASURE_ONLY | FMT_WIDE_OUTPUT | (WideFormat ? FMT_WIDE_FORMAT : 0),
                        Image.Get(WideFormat), &List);
}

void ExpectEveryCombo(const std::u16string &Format, const std::vector<UINT64> &Arguments,
                      const std::u16string &Expected) {
  for (Combo Which : AllCombos) {
    SCOPED_TRACE(ComboName(Which));
    const std::u16string Want = Which.WideOutput ? Expected : Narrowed(Expected);
    // Expected must stay below 256 characters, or the cut text would no longer match it.
    const WriteOutcome Outcome = WriteFormat(Which, Format, Arguments, 256);
    EXPECT_EQ(Show(Outcome.Text), Show(Want));
    EXPECT_EQ(Outcome.Result, Want.size());
    EXPECT_TRUE(Outcome.Terminated);
    EXPECT_TRUE(Outcome.Untouched);
    EXPECT_EQ(CountFormat(Which.WideFormat, Format, Arguments), Want.size());
  }
}

} // namespace format_test
