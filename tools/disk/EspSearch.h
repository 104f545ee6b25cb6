// SPDX-License-Identifier: MIT
// The mounted EFI system partition: /efi, /boot/efi and /boot first (where
// systems mount it), then every vfat mount, in the mount table's order,
// whose partition has the ESP's type.
#pragma once

#include "tools/disk/ShortFormPath.h"

#include <string>
#include <vector>

namespace disk {

struct EspSearch {
  std::vector<Location> Found;      // in the order above, each partition once
  std::vector<std::string> Skipped; // vfat mounts passed over, and why
};

EspSearch FindEsps(const HostPaths &Paths, std::string *Error);

} // namespace disk
