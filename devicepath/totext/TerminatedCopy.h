// A pool copy of text that a node stores without a terminator or at an odd
// address, with a zero terminator after it, for the engine's "%s" and "%a".
#pragma once

#include "platform/EfiTypes.h"

// Copies Size bytes from Source into a new pool block and zeroes the
// TerminatorSize bytes after them. Returns the block, released with
// FreePool, or NULL when the allocation fails.
VOID *PoolTerminatedCopy(const VOID *Source, UINTN Size, UINTN TerminatorSize);
