// SPDX-License-Identifier: MIT
// The CRC-32 the UEFI standard uses for table headers and GPT headers and
// entry arrays (reflected polynomial 0xEDB88320, initial value and final
// XOR all ones), bit by bit: the data it covers is small.
#pragma once

#include "platform/EfiTypes.h"

#include <stddef.h>

constexpr UINT32 Crc32(const UINT8 *Bytes, size_t Size) {
  UINT32 Crc = 0xFFFFFFFFu;
  for (size_t I = 0; I < Size; ++I) {
    Crc ^= Bytes[I];
    for (int Bit = 0; Bit < 8; ++Bit)
      Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
  }
  return ~Crc;
}

namespace crc32_check {
inline constexpr UINT8 Digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
static_assert(Crc32(Digits, sizeof(Digits)) == 0xCBF43926u, "the standard check value");
} // namespace crc32_check
