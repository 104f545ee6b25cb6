// SPDX-License-Identifier: MIT
// A GUID in its stored 16-byte form: Data1, Data2, Data3 little-endian,
// then Data4 as stored; reading, writing and comparing such a field.
#pragma once

#include "base/ByteOrder.h"
#include "platform/EfiTypes.h"

constexpr EFI_GUID ReadGuid(const UINT8 *Bytes) {
  EFI_GUID Guid = {ReadUnaligned32(Bytes),
                   ReadUnaligned16(Bytes + 4),
                   ReadUnaligned16(Bytes + 6),
                   {0, 0, 0, 0, 0, 0, 0, 0}};
  for (int I = 0; I < 8; ++I)
    Guid.Data4[I] = Bytes[8 + I];
  return Guid;
}

constexpr void WriteGuid(UINT8 *Bytes, const EFI_GUID &Guid) {
  WriteUnaligned32(Bytes, Guid.Data1);
  WriteUnaligned16(Bytes + 4, Guid.Data2);
  WriteUnaligned16(Bytes + 6, Guid.Data3);
  for (int I = 0; I < 8; ++I)
    Bytes[8 + I] = Guid.Data4[I];
}

// The two 64-bit halves of a GUID's stored bytes, read little-endian, for
// comparing a node's GUID field against a known GUID.
constexpr UINT64 GuidLowHalf(const EFI_GUID &Guid) {
  return static_cast<UINT64>(Guid.Data1) | (static_cast<UINT64>(Guid.Data2) << 32) |
         (static_cast<UINT64>(Guid.Data3) << 48);
}

constexpr UINT64 GuidHighHalf(const EFI_GUID &Guid) {
  UINT64 Value = 0;
  for (int I = 7; I >= 0; --I)
    Value = (Value << 8) | Guid.Data4[I];
  return Value;
}

constexpr bool GuidFieldEquals(const UINT8 *Bytes, const EFI_GUID &Guid) {
  return ReadUnaligned64(Bytes) == GuidLowHalf(Guid) &&
         ReadUnaligned64(Bytes + 8) == GuidHighHalf(Guid);
}
