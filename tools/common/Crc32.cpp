// SPDX-License-Identifier: MIT
#include "tools/common/Crc32.h"

#include <array>

namespace tool {

namespace {

// Computes a CRC-32 one byte at a time from a 256-entry table built at compile time, where each
// entry is its index after eight shift-and-XOR steps.
constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> Table{};
  for (std::uint32_t I = 0; I < Table.size(); ++I) {
    std::uint32_t Value = I;
    for (int Bit = 0; Bit < 8; ++Bit)
      Value = (Value & 1) ? (Value >> 1) ^ 0xEDB88320u : Value >> 1;
    Table[I] = Value;
  }
  return Table;
}

constexpr auto Table = MakeTable();

} // namespace

// With Size 0 the two inversions cancel and the result is 0.
std::uint32_t Crc32(const std::uint8_t *Bytes, std::size_t Size) {
  std::uint32_t Crc = 0xFFFFFFFFu;
  for (std::size_t I = 0; I < Size; ++I)
    Crc = Table[(Crc ^ Bytes[I]) & 0xFF] ^ (Crc >> 8);
  return Crc ^ 0xFFFFFFFFu;
}

} // namespace tool
