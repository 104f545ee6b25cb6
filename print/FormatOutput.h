// SPDX-License-Identifier: MIT
// Where the format engine's characters go: a store into the caller's buffer
// (one kind per output width) or a count, and the emission of one padded
// item onto either. Used by print/FormatEngine.cpp only.
#pragma once

#include "platform/EfiTypes.h"
#include "print/FormatEngine.h"

namespace format_detail {

// On the host the engine's walk and everything it calls per character or
// item are inlined into one routine per output kind, so that the format
// position, output position and argument cursor stay in registers. The image is built for size and
// leaves the choice to the compiler.
#if defined(NSG_EFI_TARGET)
#define NSG_FORMAT_INLINE inline
#else
#define NSG_FORMAT_INLINE inline __attribute__((always_inline))
#endif

// Items are short: vectorised copies would only add code around each loop.
#if defined(__clang__)
#define NSG_SCALAR_LOOP _Pragma("clang loop vectorize(disable) interleave(disable)")
#else
#define NSG_SCALAR_LOOP
#endif

// FillChars itself, here so that the host build inlines it into the walk
// with the unit size known.
NSG_FORMAT_INLINE VOID *FillRun(VOID *Cursor, const VOID *Limit, INTN RepeatCount, UINT16 FillValue,
                                UINTN UnitSize) {
  const UINTN Start = reinterpret_cast<UINTN>(Cursor);
  const UINTN End = reinterpret_cast<UINTN>(Limit);
  if (RepeatCount <= 0 || Cursor == nullptr || Start >= End)
    return Cursor;
  // Only whole units that end at or before Limit are written.
  const UINTN Room = End - Start;
  UINTN Count = static_cast<UINTN>(RepeatCount);
  if (UnitSize == 2) {
    if (Count > Room / 2)
      Count = Room / 2;
    UINT8 *Unit = static_cast<UINT8 *>(Cursor);
    const UINT8 Low = static_cast<UINT8>(FillValue);
    const UINT8 High = static_cast<UINT8>(FillValue >> 8);
    NSG_SCALAR_LOOP
    for (UINTN Index = 0; Index < Count; ++Index) {
      Unit[2 * Index] = Low;
      Unit[2 * Index + 1] = High;
    }
    return Unit + 2 * Count;
  }
  if (UnitSize == 1) {
    if (Count > Room)
      Count = Room;
    UINT8 *Unit = static_cast<UINT8 *>(Cursor);
    const UINT8 Low = static_cast<UINT8>(FillValue);
    NSG_SCALAR_LOOP
    for (UINTN Index = 0; Index < Count; ++Index)
      Unit[Index] = Low;
    return Unit + Count;
  }
  return Cursor;
}

inline constexpr UINTN AllOnes = ~static_cast<UINTN>(0);
inline constexpr UINTN LargestRepeat = AllOnes >> 1;

NSG_FORMAT_INLINE UINTN SaturatingAdd(UINTN A, UINTN B) {
  UINTN Sum;
  return __builtin_add_overflow(A, B, &Sum) ? AllOnes : Sum;
}

// Stores OutT units from Pos up to, never into, Limit: the slot reserved for
// the terminator. Pos never passes Limit.
template <typename OutT>
struct StoreSink {
  static constexpr bool Measure = false;
  OutT *Pos;
  OutT *Limit;

  NSG_FORMAT_INLINE bool Full() const { return Pos == Limit; }

  NSG_FORMAT_INLINE void Fill(UINTN Count, UINT16 Value) {
    // A count beyond the signed range still covers any buffer.
    const INTN Repeat = static_cast<INTN>(Count > LargestRepeat ? LargestRepeat : Count);
    Pos = static_cast<OutT *>(FillRun(Pos, Limit, Repeat, Value, sizeof(OutT)));
  }

  NSG_FORMAT_INLINE void Put(UINT16 Char) {
    if (Pos != Limit)
      *Pos++ = static_cast<OutT>(Char);
  }

  // ASCII sources are UINT8 so that they widen without sign extension;
  // CHAR16 sources narrow to their low byte. The loops keep the position in
  // a local: a CHAR8 store may alias any member as far as the compiler knows.
  template <typename SrcT>
  NSG_FORMAT_INLINE void Copy(const SrcT *Source, UINTN Length) {
    OutT *Cursor = Pos;
    const UINTN Room = static_cast<UINTN>(Limit - Cursor);
    if (Length > Room)
      Length = Room;
    NSG_SCALAR_LOOP
    for (UINTN Index = 0; Index < Length; ++Index)
      Cursor[Index] = static_cast<OutT>(Source[Index]);
    Pos = Cursor + Length;
  }

  // Copies a string up to its terminator, at most MaxLength characters.
  template <typename SrcT>
  NSG_FORMAT_INLINE void CopyString(const SrcT *Source, UINTN MaxLength) {
    OutT *Cursor = Pos;
    UINTN Room = static_cast<UINTN>(Limit - Cursor);
    if (Room > MaxLength)
      Room = MaxLength;
    UINTN Index = 0;
    NSG_SCALAR_LOOP
    for (; Index < Room; ++Index) {
      const SrcT Char = Source[Index];
      if (Char == 0)
        break;
      Cursor[Index] = static_cast<OutT>(Char);
    }
    Pos = Cursor + Index;
  }
};

// Counts the characters an output would take: Count those of the items,
// saturating at all ones, PlainBytes the bytes of the format's plain
// characters (the format is far shorter than a UINTN's range), which the
// caller adds once the walk is done.
struct CountSink {
  static constexpr bool Measure = true;
  UINTN Count;
  UINTN PlainBytes;

  NSG_FORMAT_INLINE void Add(UINTN Length) { Count = SaturatingAdd(Count, Length); }
};

// Blanks that fill the field around an item of M characters.
NSG_FORMAT_INLINE UINTN FieldPadding(UINTN Flags, UINTN Width, UINTN M) {
  return ((Flags & FMT_WIDTH_SET) != 0 && Width > M) ? Width - M : 0;
}

// What an item puts inside its field: a prefix character (none when 0),
// FillCount characters Fill (blanks up to a text's precision, zeros up to a
// number's), then its Count characters, grouped by three with "," when
// Grouped.
template <typename SrcT>
struct ItemParts {
  UINT8 Prefix;
  UINT16 Fill;
  UINTN FillCount;
  const SrcT *Chars;
  UINTN Count;
  bool Grouped;
};

// An item of M characters in its field: blanks before it (or, aligned
// left, after it) up to the width. Counting adds the whole field.
template <typename Sink, typename SrcT>
NSG_FORMAT_INLINE void EmitField(Sink &Out, UINTN Flags, UINTN Width, UINTN M,
                                 const ItemParts<SrcT> &Item) {
  const UINTN Padding = FieldPadding(Flags, Width, M);
  if constexpr (Sink::Measure) {
    Out.Add(Padding != 0 ? Width : M);
  } else {
    if (Padding != 0 && (Flags & FMT_ALIGN_LEFT) == 0)
      Out.Fill(Padding, u' ');
    if (Item.Prefix != 0)
      Out.Put(Item.Prefix);
    if (Item.FillCount != 0)
      Out.Fill(Item.FillCount, Item.Fill);
    if (!Item.Grouped) {
      Out.Copy(Item.Chars, Item.Count);
    } else {
      UINTN Group = (3 - Item.Count % 3) % 3;
      for (UINTN Index = 0; Index < Item.Count && !Out.Full(); ++Index) {
        Out.Put(Item.Chars[Index]);
        if (++Group == 3) {
          Group = 0;
          if (Index + 1 < Item.Count)
            Out.Put(u',');
        }
      }
    }
    if (Padding != 0 && (Flags & FMT_ALIGN_LEFT) != 0)
      Out.Fill(Padding, u' ');
  }
}

// A text item of Length characters (already cut to the precision), blanks
// in front up to the precision.
template <typename Sink, typename SrcT>
NSG_FORMAT_INLINE void EmitText(Sink &Out, UINTN Flags, UINTN Width, UINTN Precision,
                                const SrcT *Chars, UINTN Length) {
  const UINTN M = Precision > Length ? Precision : Length;
  EmitField(Out, Flags, Width, M, ItemParts<SrcT>{0, u' ', M - Length, Chars, Length, false});
}

// A converted number: Count digits, most significant first, an optional
// sign or blank prefix and, when Grouped, a "," after every third digit
// counted from the last.
struct NumberItem {
  const UINT8 *Digits;
  UINTN Count;
  UINT8 Prefix;
  bool Grouped;
};

template <typename Sink>
NSG_FORMAT_INLINE void EmitNumber(Sink &Out, UINTN Flags, UINTN Width, UINTN Precision,
                                  const NumberItem &Number) {
  // The usual case: no field, no sign, no precision beyond one digit.
  if constexpr (!Sink::Measure) {
    if ((Flags & FMT_WIDTH_SET) == 0 && Number.Prefix == 0 && !Number.Grouped &&
        Precision <= Number.Count) {
      Out.Copy(Number.Digits, Number.Count);
      return;
    }
  }
  UINTN Length = Number.Count;
  if (Number.Grouped && Number.Count != 0)
    Length += (Number.Count - 1) / 3;
  if (Number.Prefix != 0) {
    ++Length;
    // The precision keeps counting digits only.
    if (Precision != AllOnes)
      ++Precision;
  }
  // Zero fill of the whole field, sign included.
  if ((Flags & (FMT_WIDTH_SET | FMT_PAD_ZEROS | FMT_PRECISION_SET | FMT_ALIGN_LEFT)) ==
      (FMT_WIDTH_SET | FMT_PAD_ZEROS))
    Precision = Width;
  const UINTN M = Precision > Length ? Precision : Length;
  EmitField(Out, Flags, Width, M,
            ItemParts<UINT8>{Number.Prefix, u'0', M - Length, Number.Digits, Number.Count,
                             Number.Grouped});
}

} // namespace format_detail
