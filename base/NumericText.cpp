// SPDX-License-Identifier: MIT
// Bounded string lengths and decimal/hexadecimal text to unsigned integers.
#include "base/NumericText.h"

#include "base/TextScan.h"

using namespace base_detail;

namespace {

// A text the converters accept: not NULL and at most StringLengthLimit long.
bool IsAcceptableText(const CHAR16 *String) {
  // The bound is one above the limit so that a text of exactly 1000000 characters, measured as
  // 1000000, differs from a longer one, measured as 1000001.
  return String != nullptr && WideStrLenBounded(String, StringLengthLimit + 1) <= StringLengthLimit;
}

using Scanner = EFI_STATUS (*)(const CHAR16 *, const CHAR16 **, UINT64 *);

EFI_STATUS Convert(Scanner Scan, const CHAR16 *String, CHAR16 **EndPointer, UINTN *Data) {
  if (Data == nullptr || !IsAcceptableText(String))
    return EFI_INVALID_PARAMETER;
  const CHAR16 *End = String;
  UINT64 Value = 0;
  // The status is held until both outputs are stored, so an overflow still reports its value and
  // where scanning stopped.
  EFI_STATUS Status = Scan(String, &End, &Value);
  *Data = Value;
  if (EndPointer != nullptr)
    *EndPointer = const_cast<CHAR16 *>(End);
  return Status;
}

} // namespace

UINTN HexCharToValue(CHAR16 Char) {
  if (Char >= u'0' && Char <= u'9')
    return static_cast<UINTN>(Char) - 0x30;
  if (Char >= u'a' && Char <= u'z')
    Char = static_cast<CHAR16>(Char - (u'a' - u'A'));
  // Lower case is folded first, so 'a' becomes 0x41, and 0x41 - 0x37 gives 10. Other characters
  // are not rejected: 'G' gives 16.
  return static_cast<UINTN>(Char) - 0x37;
}

UINTN WideStrLenBounded(const CHAR16 *String, UINTN MaxSize) {
  if (String == nullptr || String[0] == 0)
    return 0;
  // Four code units per step while all four lie below MaxSize, in order, so
  // nothing past the terminator is read.
  UINTN Index = 1;
  // With MaxSize 6, one step tests indices 1 to 4 and the loop below tests index 5.
  for (; Index + 4 <= MaxSize; Index += 4) {
    if (String[Index] == 0)
      return Index;
    if (String[Index + 1] == 0)
      return Index + 1;
    if (String[Index + 2] == 0)
      return Index + 2;
    if (String[Index + 3] == 0)
      return Index + 3;
  }
  for (; Index < MaxSize; ++Index)
    if (String[Index] == 0)
      return Index;
  return MaxSize;
}

UINTN AsciiStrLenBounded(const CHAR8 *String) {
  if (String == nullptr || String[0] == 0)
    return 0;
  // The bound is inclusive, so a terminator at index StringLengthLimit still gives an accepted
  // length.
  for (UINTN Index = 1; Index <= StringLengthLimit; ++Index)
    if (String[Index] == 0)
      return Index;
  return StringLengthLimit + 1;
}

EFI_STATUS DecimalTextToUintn(const CHAR16 *String, CHAR16 **EndPointer, UINTN *Data) {
  return Convert(ScanDecimal, String, EndPointer, Data);
}

EFI_STATUS HexTextToUintn(const CHAR16 *String, CHAR16 **EndPointer, UINTN *Data) {
  return Convert(ScanHex, String, EndPointer, Data);
}

UINT64 HexTextToUint64(const CHAR16 *String) {
  if (!IsAcceptableText(String))
    return 0;
  const CHAR16 *End = String;
  UINT64 Value = 0;
  // The status is dropped, so a caller cannot tell an overflow from a text whose value is all
  // ones.
  ScanHex(String, &End, &Value);
  return Value;
}
