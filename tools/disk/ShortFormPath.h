// SPDX-License-Identifier: MIT
// The short-form device path of a file, a partition or a partition of a
// disk image: HD(number,GPT|MBR,signature,start,size) and, for a file, the
// file path node with the path relative to the partition's filesystem in
// backslashes. A Location keeps what the path was derived from (the disk's
// sysfs directory among it), so a hardware prefix can go in front of HD()
// without deriving anything twice.
#pragma once

#include "tools/disk/BlockDevices.h"
#include "tools/disk/HostPaths.h"
#include "tools/disk/PartitionTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace disk {

struct Location {
  Partition Part;
  std::string Disk;            // the whole-disk device or the image file read
  bool DiskIsImage = false;    // Disk is an image file, not a device
  std::string PartitionDevice; // "/dev/nvme0n1p1", empty for an image
  std::string DiskSysDir;      // the disk's sysfs directory, empty for an image
  std::string MountPoint;      // where the partition is mounted, if it is
  std::string File;            // the file path node's text (backslashes), empty for none
};

// A file on a mounted filesystem: its mount, the mount's partition, the
// path inside the filesystem. Refused, with the reason: a filesystem with no
// block device (tmpfs, overlay, network filesystems), a whole disk or loop
// device without a partition table, RAID and device-mapper volumes.
std::optional<Location> LocateFile(const HostPaths &Paths, const std::string &File,
                                   std::string *Error);

// Partition Number of a whole-disk block device or disk image file
// (BlockSize for an image; see DiskFile::Open).
std::optional<Location> LocateDiskPartition(const HostPaths &Paths, const std::string &Disk,
                                            std::uint32_t Number,
                                            std::optional<std::uint32_t> BlockSize,
                                            std::string *Error);

// A partition block device ("/dev/nvme0n1p1").
std::optional<Location> LocatePartitionDevice(const HostPaths &Paths, const std::string &Device,
                                              std::string *Error);

// A loader path as typed ("/EFI/debian/shimx64.efi" or "\EFI\debian\...")
// as the file path node holds it: backslashes, one at the start, no empty,
// "." or ".." component.
std::optional<std::string> LoaderPath(const std::string &Typed, std::string *Error);

// The HD() node's 42 bytes.
std::vector<std::uint8_t> HardDriveNode(const Partition &P);

// A file path node holding Path (UTF-8, to UCS-2 ending in NUL).
std::optional<std::vector<std::uint8_t>> FilePathNode(const std::string &Path, std::string *Error);

// Prefix (other nodes, or none), HD(), the file path node when L.File is
// set, and the end node: the whole device path's bytes.
std::optional<std::vector<std::uint8_t>>
DevicePath(const Location &L, const std::vector<std::uint8_t> &Prefix, std::string *Error);

} // namespace disk
