// SPDX-License-Identifier: MIT
// Typed node fields: each field of a node kind is declared once, as its
// offset and its type, and its width is the size of that type. A field
// converts to its offset, so `Bytes + PciNode::Device` reads as before.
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

template <typename T>
struct Field {
  UINT16 Offset;
  static constexpr UINT16 Width = sizeof(T);

  constexpr operator UINT16() const { return Offset; }
  constexpr UINT16 End() const { return static_cast<UINT16>(Offset + Width); }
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
