// SPDX-License-Identifier: MIT
// GUID, time and status item texts. Formatted texts are made by the engine
// itself, ASCII into ASCII, in the caller's scratch area.
#include "print/GuidTimeStatusText.h"

#include "base/ByteOrder.h"
#include "base/NumericText.h"
#include "print/FormatEngine.h"
#include "print/StatusText.h"

namespace format_detail {

namespace {

// Room the nested call may use: at most 37 characters and the terminator.
constexpr UINTN ItemTextSize = 38;
static_assert(ItemTextSize <= ScratchSize, "item texts fit the scratch area");

constexpr CHAR8 NullGuidText[] = "<null guid>";
constexpr CHAR8 NullTimeText[] = "<null time>";
constexpr CHAR8 TimeFormat[] = "%02d/%02d/%04d  %02d:%02d";
constexpr CHAR8 StatusFormat[] = "%08X";

// Highest warning and error code with a text, from the status list.
constexpr UINT64 LastNamedErrorCode = StatusTextLastErrorCode;
constexpr UINT64 LastNamedWarning = StatusTextLastWarning;

// FormatVariadic into the scratch area without the entry checks: the
// formats are short constants and the area is the caller's, so the checks
// would always pass.
template <typename... Args>
UINTN FormatIntoScratch(CHAR8 *Scratch, const CHAR8 *Format, Args... args) {
  const UINT64 Slots[] = {FormatSlot(args)...};
  const FormatArgList List = {Slots, sizeof...(Args)};
  return FormatToCheckedBuffer(Scratch, ItemTextSize, 0, Format, &List);
}

const CHAR8 *ConstantText(const CHAR8 *Text, UINTN *Length) {
  *Length = AsciiStrLenBounded(Text);
  return Text;
}

// The text "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x" of Data1,
// Data2, Data3 and the eight bytes of Data4 gives, written directly: every
// field is zero-filled to its width, so each byte is two digits.
UINTN GuidText(const UINT8 *Guid, CHAR8 *Scratch) {
  // Bytes in text order: Data1, Data2 and Data3 are little-endian.
  constexpr UINT8 ByteOrder[] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  CHAR8 *Out = Scratch;
  for (UINTN Index = 0; Index < sizeof(ByteOrder); ++Index) {
    // A "-" before Data2, Data3, the first two bytes of Data4 and the rest.
    if (Index == 4 || Index == 6 || Index == 8 || Index == 10)
      *Out++ = '-';
    const UINT8 Byte = Guid[ByteOrder[Index]];
    *Out++ = DigitTable[Byte >> 4];
    *Out++ = DigitTable[Byte & 0xF];
  }
  *Out = 0;
  return static_cast<UINTN>(Out - Scratch);
}

// EFI_TIME: Year (UINT16) at 0, Month 2, Day 3, Hour 4, Minute 5.
UINTN TimeText(const UINT8 *Time, CHAR8 *Scratch) {
  return FormatIntoScratch(Scratch, TimeFormat, static_cast<UINT32>(Time[2]),
                           static_cast<UINT32>(Time[3]), ReadUnaligned16(Time),
                           static_cast<UINT32>(Time[4]), static_cast<UINT32>(Time[5]));
}

const CHAR8 *StatusText(UINT64 Status, CHAR8 *Scratch, UINTN *Length) {
  if ((Status & EFI_ERROR_BIT) == 0) {
    if (Status <= LastNamedWarning)
      return ConstantText(StatusTextTable[Status], Length);
  } else {
    const UINT64 Code = Status & ~EFI_ERROR_BIT;
    if (Code >= 1 && Code <= LastNamedErrorCode)
      return ConstantText(StatusTextTable[Code + LastNamedWarning], Length);
  }
  *Length = FormatIntoScratch(Scratch, StatusFormat, Status);
  return Scratch;
}

} // namespace

const CHAR8 *UefiItemText(UINTN Conversion, UINT64 Argument, CHAR8 *Scratch, UINTN *Length) {
  if (Conversion == 'r')
    return StatusText(Argument, Scratch, Length);
  const UINT8 *Record = reinterpret_cast<const UINT8 *>(Argument);
  if (Conversion == 'g') {
    if (Record == nullptr)
      return ConstantText(NullGuidText, Length);
    *Length = GuidText(Record, Scratch);
    return Scratch;
  }
  if (Record == nullptr)
    return ConstantText(NullTimeText, Length);
  *Length = TimeText(Record, Scratch);
  return Scratch;
}

} // namespace format_detail
