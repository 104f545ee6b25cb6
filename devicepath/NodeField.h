// SPDX-License-Identifier: MIT
// Typed node fields: each field of a node kind is declared once, as its
// offset and its type, and its width is the size of that type. A field
// converts to its offset, so `Bytes + PciNode::Device` reads as before.
// A field the text fills with a number also carries its name, and, where
// the kind holds less than the type does, its largest value: the range the
// strict reading holds a number to.
#pragma once

#include "platform/EfiTypes.h"

// Eight bytes holding a number most significant byte first.
struct BigEndian64 {
  UINT8 Bytes[8];
};

// N bytes the node treats as one opaque array (addresses, signatures).
template <UINT16 N>
struct ByteArray {
  UINT8 Bytes[N];
};

// The numbers a parameter may give: 0 to Max, named for the findings.
struct NumberRange {
  const CHAR16 *Name;
  UINT64 Max;
};

// All ones of a number of Width bytes.
constexpr UINT64 WidthMax(UINTN Width) {
  return Width >= 8 ? ~static_cast<UINT64>(0) : (static_cast<UINT64>(1) << (8 * Width)) - 1;
}

template <typename T>
struct Field {
  UINT16 Offset;
  const CHAR16 *Name = nullptr;
  UINT64 Max = WidthMax(sizeof(T));
  static constexpr UINT16 Width = sizeof(T);

  constexpr operator UINT16() const { return Offset; }
  constexpr UINT16 End() const { return static_cast<UINT16>(Offset + Width); }
  constexpr NumberRange Range() const { return {Name, Max}; }
};

// Whether Fields, in declaration order, cover the bytes from the 4-byte
// header to Size without a gap or an overlap: the check that a kind's field
// list and its Size agree.
template <typename... T>
constexpr bool FieldsFill(UINT16 Size, Field<T>... Fields) {
  UINT16 Next = 4;
  bool Contiguous = true;
  ((Contiguous = Contiguous && Fields.Offset == Next, Next = Fields.End()), ...);
  return Contiguous && Next == Size;
}
