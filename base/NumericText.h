// SPDX-License-Identifier: MIT
// Bounded string lengths and decimal/hexadecimal CHAR16 text to integers.
// White space is only space and horizontal tab; no sign is accepted.
#pragma once

#include "platform/EfiTypes.h"

// The longest string, in characters, that a conversion accepts.
inline constexpr UINTN StringLengthLimit = 1000000;

// Decimal digits of the largest UINT64.
inline constexpr UINTN MaxDecimalDigits = 20;

// The decimal digits of Value as characters, least significant first, into
// Digits; returns how many there are (one for 0).
constexpr UINTN ReversedDecimalDigits(UINT64 Value, CHAR16 (&Digits)[MaxDecimalDigits]) {
  UINTN Count = 0;
  do {
    Digits[Count++] = static_cast<CHAR16>(u'0' + Value % 10);
    Value /= 10;
  } while (Value != 0);
  return Count;
}

// Value 0..15 of a character already known to be a hexadecimal digit.
UINTN HexCharToValue(CHAR16 Char);

// Index of the first NUL when it lies below MaxSize, else MaxSize (MaxSize at
// least 1). NULL gives 0. Reads no code unit at index MaxSize or beyond.
UINTN WideStrLenBounded(const CHAR16 *String, UINTN MaxSize);

// Byte length of a narrow string when at most StringLengthLimit, else
// StringLengthLimit + 1. NULL gives 0.
UINTN AsciiStrLenBounded(const CHAR8 *String);

// Decimal text to UINTN after skipping white space and leading zeros.
// EFI_INVALID_PARAMETER (nothing written) for NULL String or Data or a text
// longer than StringLengthLimit; EFI_UNSUPPORTED on overflow, with Data all
// ones and *EndPointer at the digit that did not fit; otherwise EFI_SUCCESS
// with *EndPointer at the first non-digit. EndPointer may be NULL.
EFI_STATUS DecimalTextToUintn(const CHAR16 *String, CHAR16 **EndPointer, UINTN *Data);

// Hexadecimal text to UINTN, with an optional "0x"/"0X" prefix; statuses and
// end pointer as for DecimalTextToUintn. An "x" not preceded by a skipped
// zero gives 0, EFI_SUCCESS and *EndPointer at the start of the text.
EFI_STATUS HexTextToUintn(const CHAR16 *String, CHAR16 **EndPointer, UINTN *Data);

// HexTextToUintn without status or end pointer: the value, all ones on
// overflow, and 0 for NULL or a text longer than StringLengthLimit.
UINT64 HexTextToUint64(const CHAR16 *String);
