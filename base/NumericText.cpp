// Bounded string lengths and decimal/hexadecimal text to unsigned integers.
#include "base/NumericText.h"

#include "base/CharClass.h"

using namespace base_detail;

namespace {

inline constexpr UINT64 AllOnes = ~static_cast<UINT64>(0);

// A text the converters accept: not NULL and at most StringLengthLimit long.
bool IsAcceptableText(const CHAR16 *String) {
  return String != nullptr && WideStrLenBounded(String, StringLengthLimit + 1) <= StringLengthLimit;
}

const CHAR16 *SkipBlanksAndZeros(const CHAR16 *Cursor) {
  while (IsBlank(*Cursor))
    ++Cursor;
  while (*Cursor == u'0')
    ++Cursor;
  return Cursor;
}

// The hexadecimal conversion shared by HexTextToUintn and HexTextToUint64,
// on a text already accepted. *End is where the conversion stopped.
EFI_STATUS ConvertHex(const CHAR16 *String, const CHAR16 **End, UINT64 *Value) {
  const CHAR16 *Cursor = String;
  while (IsBlank(*Cursor))
    ++Cursor;
  const CHAR16 *FirstZero = Cursor;
  while (*Cursor == u'0')
    ++Cursor;
  if (*Cursor == u'x' || *Cursor == u'X') {
    // The prefix counts only right after a zero of the text (0x1F, 000X1F).
    if (Cursor == FirstZero) {
      *End = String;
      *Value = 0;
      return EFI_SUCCESS;
    }
    ++Cursor;
  }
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

} // namespace

UINTN HexCharToValue(CHAR16 Char) {
  if (Char >= u'0' && Char <= u'9')
    return static_cast<UINTN>(Char) - 0x30;
  if (Char >= u'a' && Char <= u'z')
    Char = static_cast<CHAR16>(Char - (u'a' - u'A'));
  return static_cast<UINTN>(Char) - 0x37;
}

UINTN WideStrLenBounded(const CHAR16 *String, UINTN MaxSize) {
  if (String == nullptr || String[0] == 0)
    return 0;
  for (UINTN Index = 1; Index < MaxSize; ++Index)
    if (String[Index] == 0)
      return Index;
  return MaxSize;
}

UINTN AsciiStrLenBounded(const CHAR8 *String) {
  if (String == nullptr || String[0] == 0)
    return 0;
  for (UINTN Index = 1; Index <= StringLengthLimit; ++Index)
    if (String[Index] == 0)
      return Index;
  return StringLengthLimit + 1;
}

EFI_STATUS DecimalTextToUintn(const CHAR16 *String, CHAR16 **EndPointer, UINTN *Data) {
  if (Data == nullptr || !IsAcceptableText(String))
    return EFI_INVALID_PARAMETER;
  if (EndPointer != nullptr)
    *EndPointer = const_cast<CHAR16 *>(String);
  const CHAR16 *Cursor = SkipBlanksAndZeros(String);
  UINT64 Accumulated = 0;
  while (IsDecimalDigit(*Cursor)) {
    UINT64 Digit = static_cast<UINT64>(*Cursor - u'0');
    if (Accumulated > (AllOnes - Digit) / 10) {
      *Data = AllOnes;
      if (EndPointer != nullptr)
        *EndPointer = const_cast<CHAR16 *>(Cursor);
      return EFI_UNSUPPORTED;
    }
    Accumulated = Accumulated * 10 + Digit;
    ++Cursor;
  }
  *Data = Accumulated;
  if (EndPointer != nullptr)
    *EndPointer = const_cast<CHAR16 *>(Cursor);
  return EFI_SUCCESS;
}

EFI_STATUS HexTextToUintn(const CHAR16 *String, CHAR16 **EndPointer, UINTN *Data) {
  if (Data == nullptr || !IsAcceptableText(String))
    return EFI_INVALID_PARAMETER;
  const CHAR16 *End = String;
  UINT64 Value = 0;
  EFI_STATUS Status = ConvertHex(String, &End, &Value);
  *Data = Value;
  if (EndPointer != nullptr)
    *EndPointer = const_cast<CHAR16 *>(End);
  return Status;
}

UINT64 HexTextToUint64(const CHAR16 *String) {
  if (!IsAcceptableText(String))
    return 0;
  const CHAR16 *End = String;
  UINT64 Value = 0;
  ConvertHex(String, &End, &Value);
  return Value;
}
