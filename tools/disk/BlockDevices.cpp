// SPDX-License-Identifier: MIT
#include "tools/disk/BlockDevices.h"

#include "tools/common/FileInput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace disk {

namespace {

namespace fs = std::filesystem;

// A one-line sysfs attribute without its line end, or nothing.
std::optional<std::string> Attribute(const fs::path &Dir, const char *Name) {
  // The read is capped at 4096 bytes. Only trailing newlines and spaces are trimmed below, so a
  // file of several lines such as uevent keeps its inner line ends, which DeviceName relies on.
  tool::FileRead R = tool::ReadRegularFile((Dir / Name).string(), 4096);
  if (!R.Bytes)
    return std::nullopt;
  std::string Text(R.Bytes->begin(), R.Bytes->end());
  while (!Text.empty() && (Text.back() == '\n' || Text.back() == ' '))
    Text.pop_back();
  return Text;
}

std::optional<std::uint64_t> Number(const fs::path &Dir, const char *Name) {
  auto Text = Attribute(Dir, Name);
  // At most 19 digits are accepted: the largest, 9999999999999999999, is below 2^64, so stoull
  // cannot throw for range, and the digit check rules out its other exception.
  if (!Text || Text->empty() || Text->find_first_not_of("0123456789") != std::string::npos ||
      Text->size() > 19)
    return std::nullopt;
  return std::stoull(*Text);
}

// DEVNAME from the uevent file ("nvme0n1p1"), else the directory's name.
std::string DeviceName(const fs::path &Dir) {
  // The uevent name is preferred because sysfs replaces a '/' in a device name with '!' in the
  // directory name, which would not match the node under /dev.
  if (auto Uevent = Attribute(Dir, "uevent")) {
    std::size_t At = Uevent->find("DEVNAME=");
    if (At != std::string::npos) {
      At += 8;
      // On the last line find returns npos, and the huge count that results makes substr take the
      // rest of the text.
      return Uevent->substr(At, Uevent->find('\n', At) - At);
    }
  }
  return Dir.filename().string();
}

} // namespace

// Follows the MAJ:MIN link to the device's real directory and reads everything else from there.
// BlockDeviceAt and PartitionsOf both end up here, so their results are filled in the same way.
std::optional<BlockDevice> BlockDeviceOf(const HostPaths &Paths, dev_t Device, std::string *Error) {
  const std::string Numbers = std::to_string(major(Device)) + ":" + std::to_string(minor(Device));
  const fs::path Link = fs::path(Paths.Sys) / "dev" / "block" / Numbers;
  std::error_code Ec;
  // The link has to be resolved, because the parent directory is the disk only in the real tree,
  // not under dev/block.
  const fs::path Dir = fs::canonical(Link, Ec);
  if (Ec) {
    *Error = "block device " + Numbers + " is not in sysfs (" + Link.string() + ": " +
             Ec.message() + ")";
    return std::nullopt;
  }
  BlockDevice D;
  D.SysDir = Dir.string();
  D.Name = DeviceName(Dir);
  D.Node = (fs::path(Paths.Dev) / D.Name).string();
  if (auto Partition = Number(Dir, "partition")) {
    auto Start = Number(Dir, "start");
    // The upper bound makes the cast to 32 bits lossless; partition numbers start at 1, so 0 is
    // refused.
    if (!Start || *Partition == 0 || *Partition > 0xFFFFFFFFu) {
      *Error = "sysfs gives partition " + D.Name + " no start or number (" + D.SysDir + ")";
      return std::nullopt;
    }
    D.IsPartition = true;
    D.Number = static_cast<std::uint32_t>(*Partition);
    // A start of 2048 gives byte 1048576, also on a disk with 4096-byte logical blocks.
    D.StartByte = *Start * 512; // sysfs counts 512-byte sectors
    // In sysfs a partition's directory lies directly inside its disk's directory.
    const fs::path Disk = Dir.parent_path();
    D.DiskSysDir = Disk.string();
    D.DiskName = DeviceName(Disk);
  } else {
    D.DiskSysDir = D.SysDir;
    D.DiskName = D.Name;
  }
  D.DiskNode = (fs::path(Paths.Dev) / D.DiskName).string();
  return D;
}

std::optional<BlockDevice> BlockDeviceAt(const HostPaths &Paths, const std::string &Node,
                                         std::string *Error) {
  struct stat St {};
  // stat follows symbolic links, so a link to a device node works as well as the node itself.
  if (::stat(Node.c_str(), &St) != 0) {
    *Error = "cannot read " + Node + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISBLK(St.st_mode)) {
    *Error = Node + " is not a block device";
    return std::nullopt;
  }
  // st_rdev is the device the node stands for; st_dev would be the filesystem that holds the node.
  return BlockDeviceOf(Paths, St.st_rdev, Error);
}

std::vector<BlockDevice> PartitionsOf(const HostPaths &Paths, const BlockDevice &Disk) {
  std::vector<BlockDevice> Found;
  std::error_code Ec;
  // If the directory cannot be opened, the iterator starts at its end and the result is empty.
  // Entries come in directory order, not sorted by partition number.
  for (const auto &Entry : fs::directory_iterator(Disk.SysDir, Ec)) {
    if (!fs::exists(Entry.path() / "partition", Ec))
      continue;
    const auto Numbers = Attribute(Entry.path(), "dev");
    unsigned Major = 0, Minor = 0;
    char Colon = 0;
    std::string Ignored;
    // The text has the form "259:1", so three conversions must succeed and the middle character
    // must be the colon.
    if (!Numbers || std::sscanf(Numbers->c_str(), "%u%c%u", &Major, &Colon, &Minor) != 3 ||
        Colon != ':')
      continue;
    if (auto D = BlockDeviceOf(Paths, makedev(Major, Minor), &Ignored); D && D->IsPartition)
      Found.push_back(*D);
  }
  return Found;
}

// Meant for a device with IsPartition false. The kind is told by a subdirectory of the sysfs
// directory: loop, md or dm. When none is found, the plain whole-disk text is used.
std::string WholeDeviceReason(const BlockDevice &D) {
  const fs::path Dir(D.SysDir);
  std::error_code Ec;
  if (fs::exists(Dir / "loop", Ec))
    return D.Node + " is a loop device without a partition table (a filesystem image attached "
                    "whole): firmware finds files by partition; attach a disk image with a "
                    "partition table, or give the image with --disk IMAGE --part N";
  if (fs::exists(Dir / "md", Ec))
    return D.Node + " is an md RAID array: firmware reads no RAID, so a boot loader must be on "
                    "a partition of one disk";
  if (fs::exists(Dir / "dm", Ec))
    return D.Node + " is a device-mapper volume (LVM, dm-crypt): firmware reads no such volume";
  return D.Node + " is a whole disk without a partition (a filesystem on the bare disk): "
                  "firmware finds files by partition";
}

} // namespace disk
