// SPDX-License-Identifier: MIT
// Where the launcher finds the driver image: a volatile variable the harness
// sets from the U-Boot shell after loading the driver file into memory.
// Its 16 bytes are the buffer address and the file size, each a little-endian
// UINT64. The harness spells the same name and GUID; see RunFirmwareCase.py.
#pragma once

#include "platform/EfiTypes.h"

inline constexpr EFI_GUID GateLauncherVariableGuid = {
    0x6F1C2A94, 0x58D3, 0x4E07, {0x9B, 0x4A, 0x21, 0xC7, 0x3E, 0x85, 0xD0, 0x6B}};
inline constexpr const CHAR16 *GateLauncherImageVariable = u"GateLauncherImage";

struct GateLauncherImage {
  UINT64 Address;
  UINT64 Size;
};
static_assert(sizeof(GateLauncherImage) == 16, "two little-endian UINT64 values");
