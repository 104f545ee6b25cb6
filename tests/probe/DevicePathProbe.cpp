// SPDX-License-Identifier: MIT
// EFI application: prints the device path probe's lines to ConOut.
#include "platform/ServiceTables.h"
#include "tests/probe/ProbeLines.h"

namespace {

VOID PrintLine(const CHAR16 *Line, VOID *) {
  gST->ConOut->OutputString(gST->ConOut, Line);
  gST->ConOut->OutputString(gST->ConOut, u"\r\n");
}

} // namespace

extern "C" EFI_STATUS EFIAPI ProbeEntry(EFI_HANDLE, EFI_SYSTEM_TABLE *SystemTable) {
  gST = SystemTable;
  gBS = SystemTable->BootServices;
  gRT = SystemTable->RuntimeServices;
  RunDevicePathProbe(PrintLine, nullptr);
  return EFI_SUCCESS;
}
