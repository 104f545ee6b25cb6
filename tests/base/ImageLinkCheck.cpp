// SPDX-License-Identifier: MIT
// Entry point of an EFI application built only to prove that the base
// routines link into a PE32+ image with no C runtime: it references every
// routine, so the linker must resolve all they need from the image itself.
#include "base/AddressText.h"
#include "base/Memory.h"
#include "base/NumericText.h"
#include "base/Pool.h"
#include "platform/ServiceTables.h"

extern "C" EFI_STATUS EFIAPI BaseImageEntry(EFI_HANDLE, EFI_SYSTEM_TABLE *SystemTable) {
  gST = SystemTable;
  gBS = SystemTable->BootServices;
  gRT = SystemTable->RuntimeServices;

  const CHAR16 *Text = u"12345678-9abc-def0-1234-56789abcdef0";
  EFI_GUID Guid;
  EFI_IPv4_ADDRESS V4;
  EFI_IPv6_ADDRESS V6;
  UINT8 Bytes[4];
  UINTN Value = 0;
  CHAR16 *End = nullptr;
  EFI_STATUS Status = TextToGuid(Text, &Guid) | TextToIpv4Address(u"1.2.3.4", &V4) |
                      TextToIpv6Address(u"::1", &V6) | HexTextToBytes(Text, 8, Bytes, 4) |
                      DecimalTextToUintn(u"42", &End, &Value) |
                      HexTextToUintn(u"0x2A", &End, &Value);
  Value += HexTextToUint64(u"2A") + HexCharToValue(u'a') + WideStrLenBounded(Text, 40) +
           AsciiStrLenBounded("text");

  VOID *Buffer = PoolAllocate(16);
  VOID *Copy = PoolAllocateCopy(sizeof(Guid), &Guid);
  Buffer = PoolReallocate(16, 32, Buffer);
  if (Buffer != nullptr) {
    ZeroBytes(Buffer, 32);
    CopyBytes(Buffer, &Value, sizeof(Value));
    gBS->FreePool(Buffer);
  }
  if (Copy != nullptr)
    gBS->FreePool(Copy);
  return Status;
}
