// SPDX-License-Identifier: MIT
// The formatted append of the text buffer: one write pass when the text fits
// the room left; else measure, grow once, write.
#include "devicepath/totext/TextBuffer.h"

#include "base/NumericText.h"
#include "base/Pool.h"
#include "devicepath/totext/FormatPieces.h"

namespace {

constexpr UINTN MaxUintn = ~static_cast<UINTN>(0);

// Count pass, growth by the pending text, write pass: the append of a text
// that does not fit the room left (or of a buffer with none). Whatever a
// cut-off try wrote after Count is not text: the terminator is back at
// Count, and growth copies only the text.
CHAR16 *CountGrowWrite(TextBuffer *Buffer, const CHAR16 *Format, const FormatArgList *Args,
                       UINTN Needed) {
  // The write pass hands the engine at most StringLengthLimit characters,
  // terminator included, so longer text could not be written: append nothing
  // rather than count characters that never reach the buffer.
  if (Needed >= StringLengthLimit) {
    Buffer->Lost = 1;
    return Buffer->Str;
  }

  // Room for the current text, twice the new text and two characters. Count
  // only grows by texts below the limit, but a buffer handed in with an
  // absurd Count must not make the sizes wrap.
  if (Buffer->Count > (MaxUintn / 2 - 2 * Needed - 2) / 2) {
    Buffer->Lost = 1;
    return Buffer->Str;
  }
  if (!ReserveText(Buffer, Needed, 2 * (Buffer->Count + 2 * Needed + 2))) {
    Buffer->Lost = 1;
    return Buffer->Str;
  }

  // The room left may be far larger than the text after earlier growth; the
  // engine refuses sizes above its limit, and the text fits in that limit.
  UINTN Room = (Buffer->Capacity - 2 * Buffer->Count) / 2;
  if (Room > StringLengthLimit) {
    Room = StringLengthLimit;
  }
  // A non-zero count means the engine accepted the format, and the room
  // (from Needed + 1 to the limit) passes its other checks, so they are not
  // made again; an empty text takes the checked path.
  CHAR16 *const End = Buffer->Str + Buffer->Count;
  const UINTN Written =
      Needed != 0
          ? FormatToCheckedBuffer(End, Room, FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT, Format, Args)
          : FormatToBuffer(End, Room, FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT, Format, Args);
  // Equal to Needed: the room holds the whole text and its terminator, and
  // the engine reads the same arguments in both passes.
  Buffer->Count += Written;
  return Buffer->Str;
}

UINTN CountText(const CHAR16 *Format, const FormatArgList *Args) {
  return FormatToBuffer(nullptr, 0, FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT | FMT_MEASURE_ONLY, Format,
                        Args);
}

} // namespace

BOOLEAN ReserveText(TextBuffer *Buffer, UINTN Characters, UINTN Capacity) {
  if (Characters > MaxUintn / 2 - 1 - Buffer->Count)
    return 0;
  const UINTN Least = 2 * (Buffer->Count + Characters + 1);
  if (Buffer->Str != nullptr && Least <= Buffer->Capacity)
    return 1;
  if (Capacity < Least)
    Capacity = Least;
  // Only the text is copied: nothing past the terminator is ever read.
  auto *Grown = static_cast<CHAR16 *>(Buffer->Str != nullptr
                                          ? PoolGrow(Buffer->Str, 2 * Buffer->Count, Capacity)
                                          : PoolAllocate(Capacity));
  if (Grown == nullptr)
    return 0;
  Grown[Buffer->Count] = 0;
  Buffer->Str = Grown;
  Buffer->Capacity = Capacity;
  return 1;
}

CHAR16 *ReserveAppend(TextBuffer *Buffer, UINTN Characters) {
  // The growth of an append of N characters: 2 * (Count + 2N + 2) bytes
  // (an absurd N is refused by ReserveText before it wraps).
  if (Characters > StringLengthLimit ||
      !ReserveText(Buffer, Characters, 2 * (Buffer->Count + 2 * Characters + 2))) {
    Buffer->Lost = 1;
    return nullptr;
  }
  return Buffer->Str + Buffer->Count;
}

VOID AppendNarrowText(TextBuffer *Buffer, const UINT8 *Text, UINTN Length) {
  CHAR16 *Out = ReserveAppend(Buffer, Length);
  if (Out == nullptr)
    return;
  for (UINTN I = 0; I < Length; ++I)
    Out[I] = Text[I];
  CommitText(Buffer, Out + Length);
}

VOID AppendTextChar(TextBuffer *Buffer, CHAR16 Char) {
  // The growth of an append of one character: 2 * (Count + 2 + 2) bytes.
  if (!ReserveText(Buffer, 1, 2 * (Buffer->Count + 4))) {
    Buffer->Lost = 1;
    return;
  }
  Buffer->Str[Buffer->Count++] = Char;
  Buffer->Str[Buffer->Count] = 0;
}

// Constant: the format is known to pass the engine's entry checks, which
// the one-pass write then skips.
namespace {

template <bool Constant>
CHAR16 *Append(TextBuffer *Buffer, const CHAR16 *Format, const FormatArgList *Args) {
  // Room for at least one character besides the terminator: write straight
  // into it. The engine stops at the last slot of the room, so a text that
  // ends before it is whole, and it is the text the count pass would have
  // measured and the write pass written (the growth rule grows nothing for
  // a text that fits).
  if (Buffer->Str != nullptr && Buffer->Capacity / 2 > Buffer->Count + 1) {
    UINTN Room = Buffer->Capacity / 2 - Buffer->Count;
    if (Room > StringLengthLimit) {
      Room = StringLengthLimit;
    }
    CHAR16 *const End = Buffer->Str + Buffer->Count;
    const UINTN Written =
        Constant ? FormatToCheckedBuffer(End, Room, FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT, Format, Args)
                 : FormatToBuffer(End, Room, FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT, Format, Args);
    if (Written + 1 < Room) {
      Buffer->Count += Written;
      return Buffer->Str;
    }
    // The text reached the last slot: it fitted exactly or was cut off.
    const UINTN Needed = CountText(Format, Args);
    if (Needed == Written) {
      Buffer->Count += Written;
      return Buffer->Str;
    }
    // Cut off: the part written is no text of the buffer's, whether or not
    // the growth below succeeds.
    *End = 0;
    return CountGrowWrite(Buffer, Format, Args, Needed);
  }
  return CountGrowWrite(Buffer, Format, Args, CountText(Format, Args));
}

} // namespace

CHAR16 *AppendFormattedList(TextBuffer *Buffer, const CHAR16 *Format, const FormatArgList *Args) {
  return Append<false>(Buffer, Format, Args);
}

CHAR16 *AppendConstantFormatList(TextBuffer *Buffer, const CHAR16 *Format,
                                 const FormatArgList *Args) {
  return Append<true>(Buffer, Format, Args);
}

VOID AppendHexBytes(TextBuffer *Buffer, const UINT8 *Bytes, UINTN Count) {
  UINTN I = 0;
  for (; I + 8 <= Count; I += 8)
    AppendFormat<u"%02x%02x%02x%02x%02x%02x%02x%02x">(Buffer, Bytes[I], Bytes[I + 1], Bytes[I + 2],
                                                      Bytes[I + 3], Bytes[I + 4], Bytes[I + 5],
                                                      Bytes[I + 6], Bytes[I + 7]);
  for (; I < Count; ++I)
    AppendFormat<u"%02x">(Buffer, Bytes[I]);
}
