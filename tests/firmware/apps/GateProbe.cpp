// SPDX-License-Identifier: MIT
// Test application: reports what the handle database holds of the gate's
// marker protocol, and what "SecureBoot" reads on this firmware.
#include "gate/GateGuids.h"
#include "platform/ServiceTables.h"
#include "tests/firmware/apps/ConsoleText.h"
#include "tests/firmware/apps/GeneralRegistersOnly.h"

NSG_GENERAL_REGISTERS_BEGIN

namespace {

void ReportLocateProtocol() {
  // The marker is installed with a NULL interface, so a found protocol sets
  // Interface to NULL. It starts non-NULL so that the report shows the write.
  VOID *Interface = &Interface;
  EFI_STATUS Status = gBS->LocateProtocol(&NetworkStackGateProtocolGuid, nullptr, &Interface);
  PutText(u"GateProbe: LocateProtocol ");
  PutHex64(Status);
  PutText(u" interface ");
  PutHex64(reinterpret_cast<UINT64>(Interface));
  PutLineEnd();
}

void ReportHandles() {
  UINTN Count = 0;
  EFI_HANDLE *Handles = nullptr;
  EFI_STATUS Status =
      gBS->LocateHandleBuffer(ByProtocol, &NetworkStackGateProtocolGuid, nullptr, &Count, &Handles);
  PutText(u"GateProbe: LocateHandleBuffer ");
  PutHex64(Status);
  PutText(u" handles ");
  PutDecimal(EFI_ERROR(Status) ? 0 : Count);
  PutLineEnd();
  if (!EFI_ERROR(Status) && Handles != nullptr)
    gBS->FreePool(Handles);
}

void ReportSecureBoot() {
  UINT8 Value[4] = {};
  UINTN Size = sizeof(Value);
  EFI_STATUS Status =
      gRT->GetVariable(u"SecureBoot", &EfiGlobalVariableGuid, nullptr, &Size, Value);
  PutText(u"GateProbe: SecureBoot ");
  PutHex64(Status);
  PutText(u" size ");
  PutDecimal(Size);
  PutText(u" value ");
  PutHex8(Value[0]);
  PutLineEnd();
}

} // namespace

extern "C" EFI_STATUS EFIAPI GateProbeEntry(EFI_HANDLE, EFI_SYSTEM_TABLE *SystemTable) {
  gST = SystemTable;
  gBS = SystemTable->BootServices;
  gRT = SystemTable->RuntimeServices;
  ReportLocateProtocol();
  ReportHandles();
  ReportSecureBoot();
  return EFI_SUCCESS;
}

NSG_GENERAL_REGISTERS_END
