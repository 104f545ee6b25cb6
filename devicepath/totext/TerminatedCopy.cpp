/*
 * Allocates text and terminator as one block, then fills both parts, so no byte of it stays
 * uninitialised.
 */
#include "devicepath/totext/TerminatedCopy.h"

#include "base/Memory.h"
#include "base/Pool.h"

VOID *PoolTerminatedCopy(const VOID *Source, UINTN Size, UINTN TerminatorSize) {
  auto *Copy = static_cast<UINT8 *>(PoolAllocate(Size + TerminatorSize));
  if (Copy == nullptr)
    return nullptr;
  CopyBytes(Copy, Source, Size);
  ZeroBytes(Copy + Size, TerminatorSize);
  return Copy;
}
