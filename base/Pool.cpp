// SPDX-License-Identifier: MIT
// Pool buffers from the firmware's AllocatePool, always EfiBootServicesData.
#include "base/Pool.h"

#include "base/Memory.h"
#include "platform/ServiceTables.h"

VOID *PoolAllocate(UINTN Size) {
  VOID *Buffer = nullptr;
  EFI_STATUS Status = gBS->AllocatePool(EfiBootServicesData, Size, &Buffer);
  if (EFI_ERROR(Status))
    return nullptr;
  return Buffer;
}

VOID *PoolAllocateCopy(UINTN Size, const VOID *Source) {
  VOID *Buffer = PoolAllocate(Size);
  if (Buffer == nullptr)
    return nullptr;
  if (Size != 0 && Buffer != Source)
    CopyBytes(Buffer, Source, Size);
  return Buffer;
}

VOID *PoolAllocateTerminatedCopy(UINTN Size, const VOID *Source, UINTN TerminatorSize) {
  // A total that wraps would allocate a small block and copy Size bytes.
  if (Size + TerminatorSize < Size)
    return nullptr;
  auto *Copy = static_cast<UINT8 *>(PoolAllocate(Size + TerminatorSize));
  if (Copy == nullptr)
    return nullptr;
  CopyBytes(Copy, Source, Size);
  ZeroBytes(Copy + Size, TerminatorSize);
  return Copy;
}

VOID *PoolReallocate(UINTN OldSize, UINTN NewSize, VOID *OldBuffer) {
  const UINTN Keep = OldBuffer == nullptr ? 0 : OldSize < NewSize ? OldSize : NewSize;
  auto *Buffer = static_cast<UINT8 *>(PoolGrow(OldBuffer, Keep, NewSize));
  if (Buffer == nullptr)
    return nullptr; // OldBuffer stays valid and owned by the caller
  ZeroBytes(Buffer + Keep, NewSize - Keep);
  return Buffer;
}

VOID *PoolGrow(VOID *OldBuffer, UINTN Keep, UINTN NewSize) {
  if (Keep > NewSize)
    return nullptr;
  VOID *Buffer = PoolAllocate(NewSize);
  if (Buffer == nullptr)
    return nullptr; // OldBuffer stays valid and owned by the caller
  if (OldBuffer == nullptr)
    return Buffer;
  if (Keep != 0)
    CopyBytes(Buffer, OldBuffer, Keep);
  gBS->FreePool(OldBuffer);
  return Buffer;
}
