// SPDX-License-Identifier: MIT
#include "gate/GatePolicy.h"

#include "gate/GateGuids.h"
#include "platform/ServiceTables.h"

// Every buffer is zero-filled before its read, so a failed or short read of
// "Setup" or "NetworkStackVar" is examined as zeros: a missing "Setup" leaves
// the decision to "NetworkStackVar", a missing "NetworkStackVar" keeps the
// gate closed.

EFI_STATUS InstallGateMarker() {
  UINT8 NetworkStack[NetworkStackVarSize] = {};
  UINTN Size = sizeof(NetworkStack);
  gRT->GetVariable(u"NetworkStackVar", &NetworkStackVarGuid, nullptr, &Size, NetworkStack);

  EFI_HANDLE Handle = nullptr;
  if (NetworkStack[0] != 1)
    return EFI_UNSUPPORTED;
  return gBS->InstallProtocolInterface(&Handle, &NetworkStackGateProtocolGuid, EFI_NATIVE_INTERFACE,
                                       nullptr);
}

EFI_STATUS GateDriverEntry(EFI_HANDLE, EFI_SYSTEM_TABLE *) {
  UINT8 SecureBoot = 0;
  UINTN Size = sizeof(SecureBoot);
  EFI_STATUS Status =
      gRT->GetVariable(u"SecureBoot", &EfiGlobalVariableGuid, nullptr, &Size, &SecureBoot);
  if (!EFI_ERROR(Status) && SecureBoot != 0)
    return InstallGateMarker();

  UINT8 Setup[SetupDataSize] = {};
  Size = sizeof(Setup);
  EFI_STATUS SetupStatus = gRT->GetVariable(u"Setup", &SetupVariableGuid, nullptr, &Size, Setup);

  if (Setup[SetupPermitIfZero] == 0)
    return InstallGateMarker();
  if (Setup[SetupPermitIfOne] != 1)
    return SetupStatus;
  return InstallGateMarker();
}
