// SPDX-License-Identifier: MIT
// The append of a split format: measure the strings, check the room, then
// write each piece in place.
#include "devicepath/totext/FormatPieces.h"

#include "base/NumericText.h"

namespace {

// Writes Value as hex digits, at least Width of them, at Out; returns the
// end of the digits.
CHAR16 *WriteHex(CHAR16 *Out, UINT64 Value, UINTN Width) {
  UINTN Digits = (64 - __builtin_clzll(Value | 1) + 3) / 4;
  if (Width > Digits)
    Digits = Width;
  CHAR16 *const End = Out + Digits;
  for (CHAR16 *At = End; At != Out; Value >>= 4)
    *--At = static_cast<CHAR16>(format_detail::DigitTable[Value & 0xF]);
  return End;
}

CHAR16 *WriteDecimal(CHAR16 *Out, UINT64 Value) {
  CHAR16 Digits[MaxDecimalDigits];
  UINTN Count = ReversedDecimalDigits(Value, Digits);
  while (Count != 0)
    *Out++ = Digits[--Count];
  return Out;
}

// Characters of String before its terminator, or Limit when it has none
// before Limit.
template <typename CharT>
UINTN MeasureString(const CharT *String, UINTN Limit) {
  UINTN Length = 0;
  while (Length < Limit && String[Length] != 0)
    ++Length;
  return Length;
}

// The characters the pieces write, strings measured; Limit (or more) when
// the text could reach Limit or an argument is one the engine prints
// differently (a NULL string or GUID).
UINTN TextBound(const FormatPieces &Pieces, const UINT64 *Slots, UINTN Limit) {
  UINTN Bound = Pieces.FixedBound;
  if (Bound >= Limit || !Pieces.Measured)
    return Bound;
  UINTN Slot = 0;
  for (UINTN I = 0; I < Pieces.Count; ++I) {
    const PieceKind Kind = Pieces.Pieces[I].Kind;
    if (Kind == PieceKind::Literal)
      continue;
    const UINT64 Argument = Slots[Slot++];
    if (Kind < PieceKind::WideString)
      continue;
    if (Argument == 0)
      return Limit;
    if (Kind == PieceKind::WideString)
      Bound += MeasureString(reinterpret_cast<const CHAR16 *>(Argument), Limit - Bound);
    else if (Kind == PieceKind::AsciiString)
      Bound += MeasureString(reinterpret_cast<const UINT8 *>(Argument), Limit - Bound);
    if (Bound >= Limit)
      return Limit;
  }
  return Bound;
}

// The literal runs are a few characters each: a vectorised copy would only
// add its set-up to each (clang's loops say so with a pragma).
#if defined(__GNUC__) && !defined(__clang__)
#define NSG_PIECES_SCALAR __attribute__((optimize("no-tree-vectorize")))
#else
#define NSG_PIECES_SCALAR
#endif

} // namespace

NSG_PIECES_SCALAR CHAR16 *AppendPieces(TextBuffer *Buffer, const CHAR16 *Format,
                                       const FormatPieces &Pieces, const UINT64 *Slots) {
  // The engine's room: what is left, at most its limit; it writes a text
  // of fewer characters whole and grows nothing for it.
  UINTN Room = 0;
  if (Buffer->Str != nullptr) {
    Room = Buffer->Capacity / 2 - Buffer->Count;
    if (Room > StringLengthLimit)
      Room = StringLengthLimit;
  }
  if (Room == 0 || TextBound(Pieces, Slots, Room) >= Room) {
    const FormatArgList Args = {Slots, Pieces.Slots};
    return AppendConstantFormatList(Buffer, Format, &Args);
  }
  CHAR16 *Out = Buffer->Str + Buffer->Count;
  UINTN Slot = 0;
  for (UINTN I = 0; I < Pieces.Count; ++I) {
    const FormatPiece &Piece = Pieces.Pieces[I];
    const CHAR16 *Text = Format + Piece.Start;
#if defined(__clang__)
#pragma clang loop vectorize(disable) interleave(disable)
#endif
    for (const CHAR16 *End = Text + Piece.Length; Text != End; ++Text)
      *Out++ = *Text;
    if (Piece.Kind == PieceKind::Literal)
      break;
    const UINT64 Argument = Slots[Slot++];
    switch (Piece.Kind) {
    case PieceKind::Hex32:
      Out = WriteHex(Out, static_cast<UINT32>(Argument), Piece.Width);
      break;
    case PieceKind::Hex64:
      Out = WriteHex(Out, Argument, Piece.Width);
      break;
    case PieceKind::Signed32: {
      const INT32 Value = static_cast<INT32>(Argument);
      if (Value < 0)
        *Out++ = u'-';
      Out = WriteDecimal(Out, Value < 0 ? 0 - static_cast<UINT64>(static_cast<INT64>(Value))
                                        : static_cast<UINT64>(Value));
      break;
    }
    case PieceKind::Unsigned32:
      Out = WriteDecimal(Out, static_cast<UINT32>(Argument));
      break;
    case PieceKind::Unsigned64:
      Out = WriteDecimal(Out, Argument);
      break;
    case PieceKind::Character:
      // The engine pads the item to its precision of one: a blank for 0.
      *Out++ = static_cast<CHAR16>(Argument) != 0 ? static_cast<CHAR16>(Argument) : u' ';
      break;
    case PieceKind::WideString:
      for (const CHAR16 *C = reinterpret_cast<const CHAR16 *>(Argument); *C != 0; ++C)
        *Out++ = *C;
      break;
    case PieceKind::AsciiString:
      for (const UINT8 *C = reinterpret_cast<const UINT8 *>(Argument); *C != 0; ++C)
        *Out++ = *C;
      break;
    case PieceKind::Guid: {
      CHAR8 Scratch[format_detail::ScratchSize];
      UINTN Length = 0;
      const CHAR8 *Text = format_detail::UefiItemText('g', Argument, Scratch, &Length);
      for (UINTN C = 0; C < Length; ++C)
        *Out++ = static_cast<UINT8>(Text[C]);
      break;
    }
    case PieceKind::Literal:
      break;
    }
  }
  *Out = 0;
  Buffer->Count = static_cast<UINTN>(Out - Buffer->Str);
  return Buffer->Str;
}
