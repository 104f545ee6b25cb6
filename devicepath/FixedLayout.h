// SPDX-License-Identifier: MIT
// A node kind of fixed Length whose text is its keyword and a list of its
// fields: one description, read by the parser (each parameter into its
// field) and by the renderer (each field into the format), so that a field's
// offset, width and text form are stated once for both directions.
#pragma once

#include "devicepath/NodeField.h"

// How a field is read from the text, and where the two directions differ
// from the plain number of the field's width.
enum class FieldConversion : UINT8 {
  Number,       // TextToUintn, low bits kept
  Number64,     // TextToUint64
  Hex64,        // HexTextToUint64: base 16 with or without "0x"
  BigEndian64,  // TextToUint64, stored most significant byte first
  NumberOrOnes, // all ones of the field when the parameter is empty, else Number
  Guid,         // registry-format GUID, field left zero when malformed
  HexBytes,     // two hex digits a byte in stored order, field left zero unless all are
};

// How a field is read from the node for the format: a number of its width,
// a pointer to the stored GUID bytes for "%g", or each of its bytes a
// number of its own (one "%02x" each).
enum NodeFieldKind : UINT8 {
  FieldUint8,
  FieldUint16,
  FieldUint32,
  FieldUint64,
  FieldBigEndian64,
  FieldGuid,
  FieldBytes,
};

// Bytes is the width of a FieldBytes field (and the format slots it takes).
struct LayoutField {
  UINT16 Offset;
  NodeFieldKind Kind;
  FieldConversion Conversion;
  UINT8 Bytes;
  NumberRange Range; // the numbers the strict reading takes for it
};

constexpr UINT16 FieldWidth(const LayoutField &F) {
  return F.Kind == FieldGuid          ? 16
         : F.Kind == FieldBigEndian64 ? 8
         : F.Kind == FieldBytes       ? F.Bytes
                                      : static_cast<UINT16>(1u << F.Kind);
}

// The format slots a field takes: one, or one a byte.
constexpr UINTN FieldSlots(const LayoutField &F) {
  return F.Kind == FieldBytes ? F.Bytes : 1;
}

template <typename T>
inline constexpr bool IsByteArray = false;
template <UINT16 N>
inline constexpr bool IsByteArray<ByteArray<N>> = true;

template <typename T>
constexpr NodeFieldKind KindOf() {
  if constexpr (__is_same(T, UINT8))
    return FieldUint8;
  else if constexpr (__is_same(T, UINT16))
    return FieldUint16;
  else if constexpr (__is_same(T, UINT32))
    return FieldUint32;
  else if constexpr (__is_same(T, UINT64))
    return FieldUint64;
  else if constexpr (__is_same(T, BigEndian64))
    return FieldBigEndian64;
  else if constexpr (IsByteArray<T>)
    return FieldBytes;
  else {
    static_assert(__is_same(T, EFI_GUID), "a layout field is a number, bytes or a GUID");
    return FieldGuid;
  }
}

// A field in the text, read the way its type implies: numbers of up to 32
// bits with TextToUintn, 64-bit ones with TextToUint64, bytes as hex digits.
template <typename T>
constexpr LayoutField InText(Field<T> F) {
  constexpr NodeFieldKind Kind = KindOf<T>();
  return {F.Offset, Kind,
          Kind == FieldGuid          ? FieldConversion::Guid
          : Kind == FieldBigEndian64 ? FieldConversion::BigEndian64
          : Kind == FieldUint64      ? FieldConversion::Number64
          : Kind == FieldBytes       ? FieldConversion::HexBytes
                                     : FieldConversion::Number,
          static_cast<UINT8>(Kind == FieldBytes ? F.Width : 0), F.Range()};
}

// A field in the text with a conversion of its own (Hex64, NumberOrOnes).
template <typename T>
constexpr LayoutField InText(Field<T> F, FieldConversion Conversion) {
  return {F.Offset, KindOf<T>(), Conversion, 0, F.Range()};
}

inline constexpr UINTN MaxLayoutFields = 5;
// The format's directives: a field's one, or one a byte of a bytes field.
inline constexpr UINTN MaxLayoutSlots = 8;

// Format is the renderer's text, "Keyword(...)" with one directive per
// field; the keyword is the text before its "(".
struct FixedLayout {
  UINT8 Type;
  UINT8 SubType;
  UINT16 Size;
  const CHAR16 *Format;
  UINT8 FieldCount;
  LayoutField Fields[MaxLayoutFields];
};

template <typename... F>
constexpr FixedLayout MakeLayout(UINT8 Type, UINT8 SubType, UINT16 Size, const CHAR16 *Format,
                                 F... Fields) {
  static_assert(sizeof...(F) <= MaxLayoutFields, "MaxLayoutFields holds every field list");
  return {Type, SubType, Size, Format, static_cast<UINT8>(sizeof...(F)), {Fields...}};
}

// Whether every field lies inside the node, every number field is named
// and its range fits its width, and the format has one directive per slot
// (a field's, or a byte's of a bytes field): what the compiler checks of
// every layout.
constexpr bool LayoutIsConsistent(const FixedLayout &Layout) {
  UINTN Slots = 0;
  for (UINTN I = 0; I < Layout.FieldCount; ++I) {
    const LayoutField &F = Layout.Fields[I];
    if (F.Offset < 4 || F.Offset + FieldWidth(F) > Layout.Size)
      return false;
    if (F.Kind != FieldGuid && F.Kind != FieldBytes &&
        (F.Range.Name == nullptr || F.Range.Max > WidthMax(FieldWidth(F))))
      return false;
    Slots += FieldSlots(F);
  }
  UINTN Directives = 0;
  for (const CHAR16 *C = Layout.Format; *C != 0; ++C)
    if (*C == u'%')
      ++Directives;
  return Directives == Slots && Slots <= MaxLayoutSlots;
}
