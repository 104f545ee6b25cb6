// SPDX-License-Identifier: MIT
// Whether a loader file is on a partition's filesystem, matching names
// without regard to case as firmware's FAT driver does: through the mount
// when the partition is mounted, else with mtools on the disk or image at
// the partition's byte offset (`mdir -b -a -i DISK@@OFFSET`).
#pragma once

#include "tools/disk/ShortFormPath.h"

#include <string>

namespace disk {

enum class LoaderState {
  Found,
  Missing,    // the filesystem was read and has no such file
  NotChecked, // it could not be read (no mtools, not FAT, no access): Detail says why
};

struct LoaderCheck {
  LoaderState State = LoaderState::NotChecked;
  std::string Detail; // the name found on the filesystem, or why not
};

// Loader in the form LoaderPath gives (\EFI\debian\shimx64.efi).
LoaderCheck CheckLoader(const Location &L, const std::string &Loader);

} // namespace disk
