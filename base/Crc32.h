// SPDX-License-Identifier: MIT
// The CRC-32 the UEFI standard uses (table headers, GPT headers), as zlib
// and Ethernet compute it: reflected polynomial 0xEDB88320, initial value
// and final XOR 0xFFFFFFFF.
#pragma once

#include "platform/EfiTypes.h"

UINT32 Crc32(const UINT8 *Bytes, UINTN Size);
