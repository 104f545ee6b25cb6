// SPDX-License-Identifier: MIT
#include "gate/GatePolicy.h"
#include "platform/ServiceTables.h"

// Fills the global table pointers before GateDriverEntry runs, because the gate code calls
// firmware through gRT and gBS.
extern "C" EFI_STATUS EFIAPI ModuleEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  gST = SystemTable;
  gBS = SystemTable->BootServices;
  gRT = SystemTable->RuntimeServices;
  return GateDriverEntry(ImageHandle, SystemTable);
}
