// SPDX-License-Identifier: MIT
// Unaligned little-endian (and, where a field asks for it, big-endian)
// access to integers stored at any byte offset, byte by byte. Every layer
// that reads or writes stored fields uses these rather than casts.
#pragma once

#include "platform/EfiTypes.h"

constexpr UINT16 ReadUnaligned16(const UINT8 *Bytes) {
  return static_cast<UINT16>(Bytes[0] | (Bytes[1] << 8));
}

constexpr UINT32 ReadUnaligned32(const UINT8 *Bytes) {
  return static_cast<UINT32>(Bytes[0]) | (static_cast<UINT32>(Bytes[1]) << 8) |
         (static_cast<UINT32>(Bytes[2]) << 16) | (static_cast<UINT32>(Bytes[3]) << 24);
}

constexpr UINT64 ReadUnaligned64(const UINT8 *Bytes) {
  return static_cast<UINT64>(ReadUnaligned32(Bytes)) |
         (static_cast<UINT64>(ReadUnaligned32(Bytes + 4)) << 32);
}

constexpr void WriteUnaligned16(UINT8 *Bytes, UINT16 Value) {
  Bytes[0] = static_cast<UINT8>(Value);
  Bytes[1] = static_cast<UINT8>(Value >> 8);
}

constexpr void WriteUnaligned32(UINT8 *Bytes, UINT32 Value) {
  for (int I = 0; I < 4; ++I)
    Bytes[I] = static_cast<UINT8>(Value >> (8 * I));
}

constexpr void WriteUnaligned64(UINT8 *Bytes, UINT64 Value) {
  for (int I = 0; I < 8; ++I)
    Bytes[I] = static_cast<UINT8>(Value >> (8 * I));
}

// Fields holding a number most significant byte first (IPv6 groups, WWNs, LUNs).
constexpr void WriteBigEndian16(UINT8 *Bytes, UINT16 Value) {
  Bytes[0] = static_cast<UINT8>(Value >> 8);
  Bytes[1] = static_cast<UINT8>(Value);
}

constexpr UINT64 ReadBigEndian64(const UINT8 *Bytes) {
  UINT64 Value = 0;
  for (int I = 0; I < 8; ++I)
    Value = (Value << 8) | Bytes[I];
  return Value;
}

constexpr void WriteBigEndian64(UINT8 *Bytes, UINT64 Value) {
  for (int I = 0; I < 8; ++I)
    Bytes[I] = static_cast<UINT8>(Value >> (8 * (7 - I)));
}
