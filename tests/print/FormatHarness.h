// SPDX-License-Identifier: MIT
// Runs the format engine in each of its four (format width, output width)
// combinations over one format and one argument list, and checks what it
// wrote against the buffer it was given.
#pragma once

#include "print/FormatEngine.h"

#include <cstddef>
#include <string>
#include <vector>

namespace format_test {

struct Combo {
  bool WideFormat;
  bool WideOutput;
};

inline constexpr Combo AllCombos[] = {{false, false}, {false, true}, {true, false}, {true, true}};

std::string ComboName(Combo Which);

// Printable form of a text: ASCII as is, anything else as \x{...}.
std::string Show(const std::u16string &Text);

// The low byte of every unit: what ASCII output makes of a CHAR16 text.
std::u16string Narrowed(const std::u16string &Text);

// Slots for a typed argument list, as the variadic front ends build them.
template <typename... Args>
std::vector<UINT64> Slots(Args... args) {
  return std::vector<UINT64>{FormatSlot(args)...};
}

// One write-mode call. Text holds the Result characters the call wrote,
// widened to CHAR16; Terminated tells whether a zero unit follows them, and
// Untouched whether every unit after that, up to BufferSize and a guard zone
// beyond it, still holds its fill pattern.
struct WriteOutcome {
  UINTN Result;
  std::u16string Text;
  bool Terminated;
  bool Untouched;
};

// Format is given as CHAR16; for an ASCII format every unit must be below
// 0x100 and is narrowed to one byte.
WriteOutcome WriteFormat(Combo Which, const std::u16string &Format,
                         const std::vector<UINT64> &Arguments, UINTN BufferSize);

// Count-only mode with a NULL buffer and size 0, as the text buffer calls it.
UINTN CountFormat(bool WideFormat, const std::u16string &Format,
                  const std::vector<UINT64> &Arguments);

// Checks, in all four combinations, that the write gives Expected (narrowed
// for ASCII output), terminated, nothing written past it, result = its
// length, and that count-only mode gives the same length.
void ExpectEveryCombo(const std::u16string &Format, const std::vector<UINT64> &Arguments,
                      const std::u16string &Expected);

} // namespace format_test
