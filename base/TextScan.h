// SPDX-License-Identifier: MIT
// The decimal and hexadecimal scanners behind DecimalTextToUintn and
// HexTextToUintn, without their argument and length checks. Callers that have
// already measured their whole text use them directly, so a text is measured
// once rather than once per number in it.
#pragma once

#include "base/CharClass.h"

namespace base_detail {

inline constexpr UINT64 AllOnes = ~static_cast<UINT64>(0);

// Reads decimal digits from String. Sets *End and *Value; EFI_UNSUPPORTED on
// overflow with *Value all ones and *End at the digit that did not fit.
inline EFI_STATUS ScanDecimalDigits(const CHAR16 *String, const CHAR16 **End, UINT64 *Value) {
  const CHAR16 *Cursor = String;
  UINT64 Accumulated = 0;
  while (IsDecimalDigit(*Cursor)) {
    UINT64 Digit = static_cast<UINT64>(*Cursor - u'0');
    if (Accumulated > (AllOnes - Digit) / 10) {
      *End = Cursor;
      *Value = AllOnes;
      return EFI_UNSUPPORTED;
    }
    Accumulated = Accumulated * 10 + Digit;
    ++Cursor;
  }
  *End = Cursor;
  *Value = Accumulated;
  return EFI_SUCCESS;
}

// Reads hexadecimal digits from String; results as for ScanDecimalDigits.
inline EFI_STATUS ScanHexDigits(const CHAR16 *String, const CHAR16 **End, UINT64 *Value) {
  const CHAR16 *Cursor = String;
  UINT64 Accumulated = 0;
  for (;;) {
    UINT8 Digit = HexDigitValue(*Cursor);
    if (Digit == NotHexDigit)
      break;
    // Accumulated * 16 + Digit fits exactly when the top four bits are clear.
    if ((Accumulated >> 60) != 0) {
      *End = Cursor;
      *Value = AllOnes;
      return EFI_UNSUPPORTED;
    }
    Accumulated = Accumulated * 16 + Digit;
    ++Cursor;
  }
  *End = Cursor;
  *Value = Accumulated;
  return EFI_SUCCESS;
}

// Skips blanks and zeros, then reads decimal digits (ScanDecimalDigits).
inline EFI_STATUS ScanDecimal(const CHAR16 *String, const CHAR16 **End, UINT64 *Value) {
  const CHAR16 *Cursor = String;
  while (IsBlank(*Cursor))
    ++Cursor;
  while (*Cursor == u'0')
    ++Cursor;
  return ScanDecimalDigits(Cursor, End, Value);
}

// Skips blanks and zeros and an "x"/"X" that follows a skipped zero, then
// reads hexadecimal digits. An "x" without its zero gives 0 with *End at
// String. Overflow as for ScanDecimal.
inline EFI_STATUS ScanHex(const CHAR16 *String, const CHAR16 **End, UINT64 *Value) {
  const CHAR16 *Cursor = String;
  while (IsBlank(*Cursor))
    ++Cursor;
  const CHAR16 *FirstZero = Cursor;
  while (*Cursor == u'0')
    ++Cursor;
  if (*Cursor == u'x' || *Cursor == u'X') {
    if (Cursor == FirstZero) {
      *End = String;
      *Value = 0;
      return EFI_SUCCESS;
    }
    ++Cursor;
  }
  return ScanHexDigits(Cursor, End, Value);
}

} // namespace base_detail
