// SPDX-License-Identifier: MIT
// Test application: loads the driver image from the memory buffer that the
// "GateLauncherImage" variable names, starts it and prints the exact 64-bit
// status of LoadImage and StartImage. U-Boot's own bootefi reports only the
// low bits of a failing status, so the gate's return value needs this.
#include "platform/ServiceTables.h"
#include "tests/firmware/apps/ConsoleText.h"
#include "tests/firmware/apps/GeneralRegistersOnly.h"
#include "tests/firmware/apps/LauncherParameters.h"

NSG_GENERAL_REGISTERS_BEGIN

extern "C" EFI_STATUS EFIAPI GateLauncherEntry(EFI_HANDLE ImageHandle,
                                               EFI_SYSTEM_TABLE *SystemTable) {
  gST = SystemTable;
  gBS = SystemTable->BootServices;
  gRT = SystemTable->RuntimeServices;

  GateLauncherImage Image = {};
  UINTN Size = sizeof(Image);
  EFI_STATUS Status = gRT->GetVariable(GateLauncherImageVariable, &GateLauncherVariableGuid,
                                       nullptr, &Size, &Image);
  if (EFI_ERROR(Status) || Size != sizeof(Image)) {
    PutText(u"GateLauncher: parameters ");
    PutHex64(Status);
    PutText(u" size ");
    PutDecimal(Size);
    PutLineEnd();
    return EFI_ERROR(Status) ? Status : EFI_INVALID_PARAMETER;
  }
  PutText(u"GateLauncher: image at ");
  PutHex64(Image.Address);
  PutText(u" size ");
  PutDecimal(Image.Size);
  PutLineEnd();

  EFI_HANDLE Driver = nullptr;
  Status = gBS->LoadImage(0, ImageHandle, nullptr, reinterpret_cast<VOID *>(Image.Address),
                          Image.Size, &Driver);
  PutText(u"GateLauncher: LoadImage ");
  PutHex64(Status);
  PutLineEnd();
  if (EFI_ERROR(Status))
    return Status;

  UINTN ExitDataSize = 0;
  CHAR16 *ExitData = nullptr;
  Status = gBS->StartImage(Driver, &ExitDataSize, &ExitData);
  PutText(u"GateLauncher: StartImage ");
  PutHex64(Status);
  PutLineEnd();
  // The driver's status is the result; the launcher itself succeeded.
  return EFI_SUCCESS;
}

NSG_GENERAL_REGISTERS_END
