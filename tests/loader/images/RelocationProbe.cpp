// SPDX-License-Identifier: MIT
// A tiny EFI application whose data holds absolute pointers, so the linker
// emits DIR64 base relocations. It prints the strings its pointer table names
// and returns the sum of what the functions in its function table return:
// both come out right only when the loader has applied every fixup.
#include "platform/EfiSystemTable.h"

namespace {

UINTN Seven() {
  return 7;
}
UINTN Thirty() {
  return 30;
}

} // namespace

// External linkage and writable, so the compiler must load the pointers from
// the table at run time instead of folding them into RIP-relative addresses.
const CHAR16 *ProbeMessages[] = {u"relocated ", u"pointers ", u"work\r\n"};
UINTN (*ProbeFunctions[])() = {&Seven, &Thirty, &Seven};

extern "C" EFI_STATUS EFIAPI ProbeEntry(EFI_HANDLE, EFI_SYSTEM_TABLE *SystemTable) {
  for (const CHAR16 *Message : ProbeMessages)
    SystemTable->ConOut->OutputString(SystemTable->ConOut, Message);
  UINTN Sum = 0;
  for (UINTN (*Function)() : ProbeFunctions)
    Sum += Function();
  return Sum;
}
