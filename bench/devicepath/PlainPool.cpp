// SPDX-License-Identifier: MIT
#include "bench/devicepath/PlainPool.h"

#include "platform/ServiceTables.h"

#include <cstdlib>

namespace benchdp {

namespace {

EFI_STATUS EFIAPI PlainAllocatePool(EFI_MEMORY_TYPE, UINTN Size, VOID **Buffer) {
  // malloc may return null for size 0, which the test below would report as out of resources, so
  // an empty request takes one byte.
  VOID *Block = std::malloc(Size == 0 ? 1 : Size);
  if (Block == nullptr)
    return EFI_OUT_OF_RESOURCES;
  *Buffer = Block;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PlainFreePool(VOID *Buffer) {
  std::free(Buffer);
  return EFI_SUCCESS;
}

} // namespace

PlainPoolScope::PlainPoolScope() : Saved(gBS), Plain(*gBS) {
  Plain.AllocatePool = PlainAllocatePool;
  Plain.FreePool = PlainFreePool;
  gBS = &Plain;
}

PlainPoolScope::~PlainPoolScope() {
  // Puts back the table that was active at construction, so nested scopes must end in reverse
  // order.
  gBS = Saved;
}

} // namespace benchdp
