// SPDX-License-Identifier: MIT
#include "tools/disk/EspSearch.h"

#include "tools/disk/Mounts.h"

#include <algorithm>
#include <sys/stat.h>

namespace disk {

namespace {

constexpr const char *Usual[] = {"/efi", "/boot/efi", "/boot"};

} // namespace

// Collects candidate mounts in order of preference, then resolves each to a partition and keeps
// those of the ESP type. A mount table that cannot be read gives an empty result.
EspSearch FindEsps(const HostPaths &Paths, std::string *Error) {
  EspSearch S;
  auto Mounts = ReadMounts(Paths.MountInfo, Error);
  if (!Mounts)
    return S;
  // The mount visible at each place is the last one listed there.
  std::vector<const Mount *> Candidates;
  // Takes these places whatever their filesystem; the later loop drops those that are not vfat.
  // The pointers stay valid because Mounts is not changed afterwards.
  for (const char *Place : Usual)
    for (auto M = Mounts->rbegin(); M != Mounts->rend(); ++M)
      if (M->MountPoint == Place) {
        Candidates.push_back(&*M);
        break;
      }
  for (const Mount &M : *Mounts)
    if (M.FsType == "vfat" &&
        std::find(Candidates.begin(), Candidates.end(), &M) == Candidates.end())
      Candidates.push_back(&M);
  std::vector<dev_t> Seen;
  for (const Mount *M : Candidates) {
    // Only accepted devices are in Seen, so a partition mounted twice is found once, under its
    // first candidate.
    if (std::find(Seen.begin(), Seen.end(), M->Device) != Seen.end())
      continue;
    // A usual place with another filesystem, such as ext4 on /boot, is passed over without a line
    // in Skipped.
    if (!NoBlockDeviceReason(*M).empty() || M->FsType != "vfat") {
      if (M->FsType == "vfat")
        S.Skipped.push_back(M->MountPoint + ": " + NoBlockDeviceReason(*M));
      continue;
    }
    std::string Why;
    auto D = BlockDeviceOf(Paths, M->Device, &Why);
    std::optional<Location> L;
    if (D && D->IsPartition) {
      if (auto Part = LocatePartitionDevice(Paths, D->Node, &Why))
        L = Part;
    } else if (D) {
      Why = WholeDeviceReason(*D);
    }
    // Why holds the reason from whichever step failed: the sysfs lookup, the partition lookup or
    // the whole-device text.
    if (!L) {
      S.Skipped.push_back(M->MountPoint + ": " + Why);
      continue;
    }
    if (!L->Part.Esp) {
      S.Skipped.push_back(M->MountPoint + ": " + L->PartitionDevice +
                          " is not of the EFI system partition's type");
      continue;
    }
    Seen.push_back(M->Device);
    L->MountPoint = M->MountPoint;
    S.Found.push_back(*L);
  }
  return S;
}

} // namespace disk
