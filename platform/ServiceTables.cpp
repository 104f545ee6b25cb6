// SPDX-License-Identifier: MIT
#include "platform/ServiceTables.h"

// Zero-initialised, so they live in .bss and need no constructor.
EFI_SYSTEM_TABLE *gST;
EFI_BOOT_SERVICES *gBS;
EFI_RUNTIME_SERVICES *gRT;
