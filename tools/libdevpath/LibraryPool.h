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

} // namespace nsgdp
