// SPDX-License-Identifier: MIT
// Character classes shared by the numeric and address converters.
#pragma once

#include "platform/EfiTypes.h"

namespace base_detail {

inline constexpr UINT8 NotHexDigit = 0xFF;

struct HexDigitTable {
  UINT8 Value[128];
};

constexpr HexDigitTable MakeHexDigitTable() {
  HexDigitTable T{};
  for (int C = 0; C < 128; ++C)
    T.Value[C] = NotHexDigit;
  for (int C = '0'; C <= '9'; ++C)
    T.Value[C] = static_cast<UINT8>(C - '0');
  for (int C = 'A'; C <= 'F'; ++C) {
    T.Value[C] = static_cast<UINT8>(C - 'A' + 10);
    T.Value[C + ('a' - 'A')] = static_cast<UINT8>(C - 'A' + 10);
  }
  return T;
}

// Value of each ASCII hexadecimal digit; NotHexDigit for every other code.
inline constexpr HexDigitTable HexDigits = MakeHexDigitTable();

// Value 0..15 of Char, or NotHexDigit.
constexpr UINT8 HexDigitValue(CHAR16 Char) {
  return Char < 128 ? HexDigits.Value[Char] : NotHexDigit;
}

constexpr bool IsHexDigit(CHAR16 Char) {
  return HexDigitValue(Char) != NotHexDigit;
}

constexpr bool IsDecimalDigit(CHAR16 Char) {
  return static_cast<UINT16>(Char - u'0') < 10;
}

constexpr bool IsBlank(CHAR16 Char) {
  return Char == u' ' || Char == u'\t';
}

} // namespace base_detail
