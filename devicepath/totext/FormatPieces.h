// SPDX-License-Identifier: MIT
// A constant format split when it is compiled into literal runs and
// conversions, and the append that writes those pieces straight into a text
// buffer without walking the format. The format text stays what says what a
// text looks like; the split only saves reading it again on every append.
// Formats with a directive the split does not take (a width other than a
// zero fill of hex digits, a precision, a flag, a line end) are left whole
// and go through the format engine, as do appends whose text might not fit
// the room left: every append ends exactly as AppendConstantFormatList would
// leave the buffer.
#pragma once

#include "base/IndexList.h"
#include "devicepath/totext/TextBuffer.h"
#include "platform/EfiTypes.h"
#include "print/GuidTimeStatusText.h"

enum class PieceKind : UINT8 {
  Literal,     // the literal run alone (the format's last piece)
  Hex32,       // "x", "X": the low 32 bits, zero-filled to Width digits
  Hex64,       // "lx", "lX"
  Signed32,    // "d": the low 32 bits as a signed number
  Unsigned32,  // "u"
  Unsigned64,  // "lu"
  Character,   // "c": one CHAR16, a blank when it is 0
  WideString,  // "s": a CHAR16 string
  AsciiString, // "a": an 8-bit string, each byte its CHAR16
  Guid,        // "g": the stored GUID the slot points at
};

// Length characters of the format from Start, then the conversion Kind.
struct FormatPiece {
  PieceKind Kind;
  UINT8 Width;  // the zero fill of a hex number
  UINT8 Length; // the literal run before the conversion
  UINT8 Start;  // formats longer than 255 characters are left whole
};

// The most pieces a split format has (one a directive, and the literal run
// after the last); formats with more are left whole.
inline constexpr UINTN MaxFormatPieces = 40;

// Count pieces, the slots they read, and the most characters they write
// besides their strings, whose lengths are measured on each append (as the
// GUID pointers are checked: Measured). Split is false for a format left
// whole.
struct FormatSplit {
  bool Split;
  bool Measured;
  UINT8 Count;
  UINT8 Slots;
  UINT16 FixedBound;
  FormatPiece Pieces[MaxFormatPieces];
};

namespace format_pieces {

// Decimal digits of the largest number of Bytes bytes.
constexpr UINTN DecimalDigitsOf(UINT64 Max) {
  UINTN Digits = 1;
  while (Max >= 10) {
    Max /= 10;
    ++Digits;
  }
  return Digits;
}

// The most characters a number conversion writes for a slot that holds at
// most SlotBytes bytes of unsigned value (0: any 64-bit slot).
constexpr UINTN NumberBound(PieceKind Kind, UINTN SlotBytes, UINTN Width) {
  const UINTN ValueBytes = Kind == PieceKind::Hex64 || Kind == PieceKind::Unsigned64 ? 8 : 4;
  const UINTN Bytes = SlotBytes != 0 && SlotBytes < ValueBytes ? SlotBytes : ValueBytes;
  UINTN Digits = 0;
  switch (Kind) {
  case PieceKind::Hex32:
  case PieceKind::Hex64:
    Digits = 2 * Bytes;
    break;
  case PieceKind::Signed32:
    // A 32-bit slot may hold a negative number: its sign and ten digits.
    Digits = Bytes < 4 ? DecimalDigitsOf((1ull << (8 * Bytes)) - 1) : 11;
    break;
  default:
    Digits = DecimalDigitsOf(Bytes >= 8 ? ~0ull : (1ull << (8 * Bytes)) - 1);
    break;
  }
  return Digits > Width ? Digits : Width;
}

// The conversion letters the split takes, with what each converts, plain
// and after "l" (Literal: not taken with "l"). A 64-bit "d" may be negative
// and is left to the engine.
struct Conversion {
  CHAR16 Letter;
  PieceKind Plain;
  PieceKind Long;
};

inline constexpr Conversion Conversions[] = {
    {u'x', PieceKind::Hex32, PieceKind::Hex64},
    {u'X', PieceKind::Hex32, PieceKind::Hex64},
    {u'd', PieceKind::Signed32, PieceKind::Literal},
    {u'u', PieceKind::Unsigned32, PieceKind::Unsigned64},
    {u'c', PieceKind::Character, PieceKind::Literal},
    {u's', PieceKind::WideString, PieceKind::Literal},
    {u'a', PieceKind::AsciiString, PieceKind::Literal},
    {u'g', PieceKind::Guid, PieceKind::Literal},
};

// The conversion of Letter, or one that is not taken (Literal). By value:
// a sanitizer build cannot compare addresses at compile time.
constexpr Conversion FindConversion(CHAR16 Letter) {
  for (const Conversion &C : Conversions)
    if (C.Letter == Letter)
      return C;
  return {Letter, PieceKind::Literal, PieceKind::Literal};
}

} // namespace format_pieces

// Splits Format. SlotBytes[I] is the width in bytes of the unsigned value
// the I-th slot holds, 0 when unknown or signed; it only tightens the bound.
constexpr FormatSplit SplitFormat(const CHAR16 *Format, const UINT8 *SlotBytes, UINTN SlotCount) {
  FormatSplit S = {};
  S.Split = true;
  UINTN Bound = 0;
  UINTN I = 0;
  auto Fail = [&S] {
    S = {};
    return S;
  };
  while (Format[I] != 0) {
    if (S.Count == MaxFormatPieces)
      return Fail();
    // The literal run up to the next directive.
    const UINTN Start = I;
    while (Format[I] != 0 && Format[I] != u'%') {
      if (Format[I] == 0x0A || Format[I] == 0x0D)
        return Fail();
      ++I;
    }
    if (I > 0xFF)
      return Fail();
    const UINT8 Length = static_cast<UINT8>(I - Start);
    Bound += Length;
    if (Format[I] == 0) {
      S.Pieces[S.Count++] = {PieceKind::Literal, 0, Length, static_cast<UINT8>(Start)};
      break;
    }
    ++I;
    UINTN Width = 0;
    if (Format[I] == u'0') {
      while (Format[I] >= u'0' && Format[I] <= u'9')
        Width = Width * 10 + (Format[I++] - u'0');
      if (Width == 0 || Width > 16)
        return Fail();
    }
    bool Long = false;
    if (Format[I] == u'l' || Format[I] == u'L') {
      Long = true;
      ++I;
    }
    const format_pieces::Conversion Found = format_pieces::FindConversion(Format[I++]);
    const PieceKind Kind = Long ? Found.Long : Found.Plain;
    // A zero fill is taken for hex digits only.
    if (Kind == PieceKind::Literal ||
        (Width != 0 && Kind != PieceKind::Hex32 && Kind != PieceKind::Hex64))
      return Fail();
    const bool Number = Kind <= PieceKind::Unsigned64;
    const UINTN Slot = S.Slots++;
    if (Number)
      Bound += format_pieces::NumberBound(Kind, Slot < SlotCount ? SlotBytes[Slot] : 0, Width);
    else if (Kind == PieceKind::Character)
      Bound += 1;
    else if (Kind == PieceKind::Guid)
      Bound += format_detail::GuidTextLength;
    if (Kind >= PieceKind::WideString)
      S.Measured = true;
    S.Pieces[S.Count++] = {Kind, static_cast<UINT8>(Width), Length, static_cast<UINT8>(Start)};
  }
  if (Bound > 0xFFFF)
    return Fail();
  S.FixedBound = static_cast<UINT16>(Bound);
  return S;
}

// The pieces of one split format, sized to it.
struct FormatPieces {
  const FormatPiece *Pieces;
  UINT8 Count;
  UINT8 Slots;
  bool Measured; // strings to measure or GUID pointers to check before writing
  UINT16 FixedBound;
};

// Appends the pieces of Format with the arguments in Slots when the text
// surely fits the room left (no growth, as the engine would make none);
// else, or when a string argument is NULL or too long to measure, appends
// through the engine (AppendConstantFormatList). Returns Buffer->Str.
CHAR16 *AppendPieces(TextBuffer *Buffer, const CHAR16 *Format, const FormatPieces &Pieces,
                     const UINT64 *Slots);

// A constant format as a template argument, so that it is split once, when
// the code is compiled.
template <UINTN N>
struct FormatText {
  CHAR16 Chars[N];

  constexpr FormatText(const CHAR16 (&Text)[N]) : Chars{} {
    for (UINTN I = 0; I < N; ++I)
      Chars[I] = Text[I];
  }
};

namespace format_pieces {

// The width of the unsigned value an argument of type T holds; 0 for a
// signed type (a negative value fills its slot) or a pointer.
template <typename T>
constexpr UINT8 SlotBytesOf() {
  if constexpr (__is_enum(T) || format_detail::PointerTest<T>::Value ||
                __is_same(T, decltype(nullptr))) {
    return 0;
  } else if constexpr (static_cast<T>(-1) < static_cast<T>(0)) {
    return 0;
  } else {
    return sizeof(T) < 8 ? static_cast<UINT8>(sizeof(T)) : 0;
  }
}

template <FormatSplit S, UINTN... I>
inline constexpr FormatPiece SizedPieces[sizeof...(I)] = {S.Pieces[I]...};

template <FormatSplit S, UINTN... I>
constexpr FormatPieces MakePieces(IndexList<I...>) {
  if constexpr (sizeof...(I) == 0)
    return {nullptr, 0, S.Slots, S.Measured, S.FixedBound};
  else
    return {SizedPieces<S, I...>, S.Count, S.Slots, S.Measured, S.FixedBound};
}

template <FormatText F, typename... Args>
inline constexpr UINT8 SlotBytes[sizeof...(Args) + 1] = {SlotBytesOf<Args>()..., 0};

template <FormatText F, typename... Args>
inline constexpr FormatSplit SplitOf = SplitFormat(F.Chars, SlotBytes<F, Args...>, sizeof...(Args));

} // namespace format_pieces

// The pieces of a split, in an array of their own length.
template <FormatSplit S>
inline constexpr FormatPieces PiecesOf = format_pieces::MakePieces<S>(MakeIndexList<S.Count>());

// AppendFormatted of a constant format, split when compiled: the usual
// append of a renderer. A format the split does not take is handed to the
// engine whole.
// Inline: the call it leaves is the one the engine's append would be.
template <FormatText F, typename... Args>
[[gnu::always_inline]] inline CHAR16 *AppendFormat(TextBuffer *Buffer, Args... args) {
  constexpr FormatSplit Split = format_pieces::SplitOf<F, Args...>;
  const UINT64 Slots[sizeof...(Args) + 1] = {FormatSlot(args)..., 0};
  if constexpr (Split.Split) {
    static_assert(Split.Slots == sizeof...(Args), "one argument for each directive");
    return AppendPieces(Buffer, F.Chars, PiecesOf<Split>, Slots);
  } else {
    const FormatArgList List = {Slots, sizeof...(Args)};
    return AppendConstantFormatList(Buffer, F.Chars, &List);
  }
}

// The splits of a constant table's formats, in its order: SplitAt(I) is the
// split of the I-th, for a table whose formats are picked when it runs.
template <UINTN N>
struct FormatPiecesTable {
  FormatPieces Pieces[N];
};

template <FormatSplit (*SplitAt)(UINTN), UINTN... I>
constexpr FormatPiecesTable<sizeof...(I)> SplitEach(IndexList<I...>) {
  static_assert((SplitAt(I).Split && ...), "every format of the table is one the split takes");
  return {{PiecesOf<SplitAt(I)>...}};
}
