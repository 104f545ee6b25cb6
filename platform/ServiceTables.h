// SPDX-License-Identifier: MIT
// The three image-wide service table pointers. The entry point writes them
// once, before any other code runs; everything else only reads them. Host
// tests point them at the firmware simulator.
#pragma once

#include "platform/EfiSystemTable.h"

extern EFI_SYSTEM_TABLE *gST;
extern EFI_BOOT_SERVICES *gBS;
extern EFI_RUNTIME_SERVICES *gRT;
