// SPDX-License-Identifier: MIT
// A block device as sysfs shows it (/sys/dev/block/MAJ:MIN): whether it is a
// partition, its number and start as the kernel has them, and the disk it
// belongs to, with the device nodes of both. The sysfs directory is kept so
// that a hardware prefix (the buses above the disk) can be read from it.
#pragma once

#include "tools/disk/HostPaths.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace disk {

struct BlockDevice {
  std::string Name;   // "nvme0n1p1", "loop0"
  std::string Node;   // "/dev/nvme0n1p1"
  std::string SysDir; // its directory under /sys/devices, resolved
  bool IsPartition = false;
  std::uint32_t Number = 0; // the kernel's partition number
  std::uint64_t StartByte = 0;
  std::string DiskName; // the whole disk ("nvme0n1"); itself when not a partition
  std::string DiskNode; // "/dev/nvme0n1"
  std::string DiskSysDir;
};

std::optional<BlockDevice> BlockDeviceOf(const HostPaths &Paths, dev_t Device, std::string *Error);

// The device of a block special file.
std::optional<BlockDevice> BlockDeviceAt(const HostPaths &Paths, const std::string &Node,
                                         std::string *Error);

// The kernel's partition devices of a whole disk.
std::vector<BlockDevice> PartitionsOf(const HostPaths &Paths, const BlockDevice &Disk);

// Why a whole block device (not a partition) cannot be named by HD(): a
// loop device or a disk used without a partition table, an md array, a
// device-mapper volume.
std::string WholeDeviceReason(const BlockDevice &D);

} // namespace disk
