// SPDX-License-Identifier: MIT
// The mount table of /proc/self/mountinfo: for each mount its device
// number, the directory of its filesystem that is mounted, where, and the
// filesystem's type and source.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace disk {

struct Mount {
  dev_t Device = 0;
  std::string Root;       // the filesystem's directory mounted (a bind mount's is not "/")
  std::string MountPoint; // where
  std::string FsType;     // "vfat", "ext4", "tmpfs", "fuse.sshfs"
  std::string Source;     // "/dev/nvme0n1p1", "tmpfs", "server:/export"
};

// Every mount, in the table's order (a later mount hides an earlier one at
// the same place).
std::optional<std::vector<Mount>> ReadMounts(const std::string &MountInfo, std::string *Error);

// The mount a file's path (absolute, symbolic links resolved) is under: the
// last one with the longest mount point that is a prefix of it and with the
// file's device. Nothing when none fits.
const Mount *MountOf(const std::vector<Mount> &Mounts, const std::string &Path, dev_t Device);

// Why a filesystem of this type cannot hold a boot loader firmware finds by
// partition, or empty when its type has a block device.
std::string NoBlockDeviceReason(const Mount &M);

} // namespace disk
