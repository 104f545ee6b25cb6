// SPDX-License-Identifier: MIT
// The network stack gate: reads "SecureBoot", "Setup" and "NetworkStackVar"
// and installs the marker protocol when they allow it.
#pragma once

#include "platform/EfiSystemTable.h"

inline constexpr UINTN SetupDataSize = 4800;
inline constexpr UINTN SetupPermitIfZero = 0xC44;
inline constexpr UINTN SetupPermitIfOne = 0xC4B;
inline constexpr UINTN NetworkStackVarSize = 8;

EFI_STATUS GateDriverEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);
EFI_STATUS InstallGateMarker();

extern "C" EFI_STATUS EFIAPI ModuleEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);
