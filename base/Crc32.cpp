// SPDX-License-Identifier: MIT
#include "base/Crc32.h"

UINT32 Crc32(const UINT8 *Bytes, UINTN Size) {
  UINT32 Crc = 0xFFFFFFFFu;
  for (UINTN I = 0; I < Size; ++I) {
    Crc ^= Bytes[I];
    // Negating the low bit gives a mask of all ones or zero, avoiding a branch.
    for (int Bit = 0; Bit < 8; ++Bit)
      Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
  }
  return ~Crc;
}
