// SPDX-License-Identifier: MIT
// Entry point of an EFI application built only to prove that the node
// parsers link into a PE32+ image with no C runtime: it reaches every parser
// through the keyword table, so the linker must resolve all of them.
#include "devicepath/fromtext/NodeParsers.h"
#include "platform/ServiceTables.h"

extern "C" EFI_STATUS EFIAPI FromTextImageEntry(EFI_HANDLE, EFI_SYSTEM_TABLE *SystemTable) {
  gST = SystemTable;
  gBS = SystemTable->BootServices;
  gRT = SystemTable->RuntimeServices;

  UINTN Built = 0;
  for (const NodeFromTextEntry *Entry = NodeFromTextTable; Entry->Keyword != nullptr; ++Entry) {
    CHAR16 Text[] = u"1,2,3";
    EFI_DEVICE_PATH_PROTOCOL *Node = Entry->Parser(Text);
    if (Node != nullptr) {
      ++Built;
      gBS->FreePool(Node);
    }
  }
  return Built != 0 ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}
