// SPDX-License-Identifier: MIT
// Pool allocation through the boot services the entry point stored in gBS.
// Every buffer is EfiBootServicesData; the caller owns it and releases it with
// gBS->FreePool. NULL is the only failure signal.
#pragma once

#include "platform/EfiTypes.h"

// A new buffer of Size bytes with undefined contents, or NULL.
VOID *PoolAllocate(UINTN Size);

// A new buffer holding a copy of the first Size bytes of Source, or NULL.
// Source is not read when Size is 0.
VOID *PoolAllocateCopy(UINTN Size, const VOID *Source);

// A new buffer holding the first Size bytes of Source followed by
// TerminatorSize zero bytes, or NULL (also when Size + TerminatorSize
// wraps): text stored without a terminator (or at an odd address) made into
// a string the format engine can read.
VOID *PoolAllocateTerminatedCopy(UINTN Size, const VOID *Source, UINTN TerminatorSize);

// A new zero-filled buffer of NewSize bytes holding the first
// min(OldSize, NewSize) bytes of OldBuffer (which may be NULL), or NULL. On
// success OldBuffer is released; on failure it is untouched and still owned
// by the caller.
VOID *PoolReallocate(UINTN OldSize, UINTN NewSize, VOID *OldBuffer);

// A new buffer of NewSize bytes whose first Keep bytes are those of
// OldBuffer (NULL when Keep is 0 and there is none); the rest is not
// filled, for callers that write every byte they later read. On success
// OldBuffer is released; on failure, or when Keep exceeds NewSize, NULL and
// OldBuffer untouched and still the caller's. The one way a growing buffer
// of the libraries grows.
VOID *PoolGrow(VOID *OldBuffer, UINTN Keep, UINTN NewSize);
