// SPDX-License-Identifier: MIT
// The library's own allocator: malloc and free behind a per-thread failure
// hook. It backs the boot-services pool the image libraries allocate from
// and every buffer the library hands to its caller.
#pragma once

#include <cstddef>

namespace nsgdp {

// malloc(Size) (at least one byte), or NULL, also when the failure hook says
// so.
void *Allocate(std::size_t Size);

// free(Pointer).
void Release(void *Pointer);

// Whether an allocation on this thread failed since the last call of
// StartCall. The image libraries report some failed allocations as a fault
// of their input (a node parser that got no buffer makes no node); the entry
// points report those as out of memory.
void StartCall();
bool AllocationFailed();

} // namespace nsgdp
