// SPDX-License-Identifier: MIT
// CRC-32 as zlib, Ethernet and the UEFI standard's CalculateCrc32 compute
// it: reflected polynomial 0xEDB88320, initial value and final XOR
// 0xFFFFFFFF.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tool {

std::uint32_t Crc32(const std::uint8_t *Bytes, std::size_t Size);

} // namespace tool
