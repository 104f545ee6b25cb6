// SPDX-License-Identifier: MIT
// A pool without accounting: while a PlainPoolScope lives, AllocatePool and
// FreePool are plain malloc and free, the rest of the boot services those
// of the active simulator. It shows how much of a measured time is the
// simulator's bookkeeping (block map, fill patterns, free quarantine) rather
// than the library's own work. Blocks must be freed in the scope that
// allocated them.
#pragma once

#include "platform/EfiBootServices.h"

namespace benchdp {

class PlainPoolScope {
public:
  PlainPoolScope();
  ~PlainPoolScope();
  PlainPoolScope(const PlainPoolScope &) = delete;
  PlainPoolScope &operator=(const PlainPoolScope &) = delete;

private:
  EFI_BOOT_SERVICES *Saved;
  EFI_BOOT_SERVICES Plain;
};

} // namespace benchdp
