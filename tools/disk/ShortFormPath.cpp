// SPDX-License-Identifier: MIT
#include "tools/disk/ShortFormPath.h"

#include "devicepath/DevicePathNodes.h"
#include "tools/common/TextCodec.h"
#include "tools/disk/Mounts.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace disk {

namespace {

namespace fs = std::filesystem;

// A partition device's location: its disk read, the partition found by the
// start the kernel gives it.
std::optional<Location> FromBlockDevice(const HostPaths &Paths, const BlockDevice &D,
                                        std::string *Error) {
  // HD() describes one entry of a partition table, so a device that is itself a whole disk is
  // refused here. LocateFile and LocatePartitionDevice both rely on this check.
  if (!D.IsPartition) {
    *Error = WholeDeviceReason(D);
    return std::nullopt;
  }
  // A copy of D turned into its parent disk, so that WholeDeviceReason words its reason for the
  // disk. Just the three fields set below are changed; the rest still describe the partition.
  BlockDevice Disk = D;
  Disk.SysDir = D.DiskSysDir;
  Disk.Node = D.DiskNode;
  Disk.IsPartition = false;
  const std::string WholeReason = WholeDeviceReason(Disk);
  std::error_code Ec;
  // sysfs gives a software RAID array an "md" directory and a device-mapper volume a "dm" one.
  // With Ec passed, exists returns false on an error instead of throwing.
  if (fs::exists(fs::path(D.DiskSysDir) / "md", Ec) ||
      fs::exists(fs::path(D.DiskSysDir) / "dm", Ec)) {
    *Error = D.Node + " is a partition of a volume firmware cannot read: " + WholeReason;
    return std::nullopt;
  }
  auto File = DiskFile::Open(D.DiskNode, std::nullopt, Error);
  if (!File)
    return std::nullopt;
  // The kernel's start finds the entry, and the number in HD() then comes from the table itself,
  // not from the device's name.
  auto P = PartitionStartingAt(*File, D.StartByte, Error);
  if (!P)
    return std::nullopt;
  Location L;
  L.Part = *P;
  L.Disk = D.DiskNode;
  L.PartitionDevice = D.Node;
  L.DiskSysDir = D.DiskSysDir;
  // Where it is mounted, if it is: the mount of its whole filesystem.
  std::string Ignored;
  // A mount is extra information: if the mount table cannot be read, the message is dropped,
  // MountPoint stays empty and the location is still returned.
  if (auto Mounts = ReadMounts(Paths.MountInfo, &Ignored)) {
    struct stat St {};
    // st_rdev is the device the node stands for; st_dev would be the filesystem that holds the
    // node. The first mount with root "/" wins, which passes over bind mounts of a subdirectory.
    if (::stat(D.Node.c_str(), &St) == 0)
      for (const Mount &M : *Mounts)
        if (M.Device == St.st_rdev && M.Root == "/") {
          L.MountPoint = M.MountPoint;
          break;
        }
  }
  return L;
}

} // namespace

std::optional<Location> LocateFile(const HostPaths &Paths, const std::string &File,
                                   std::string *Error) {
  std::error_code Ec;
  // Symbolic links and ".." must be resolved first, because the mount point is later cut off the
  // front of this path by its length. A file that does not exist fails here.
  const fs::path Real = fs::canonical(File, Ec);
  if (Ec) {
    *Error = "cannot find " + File + ": " + Ec.message();
    return std::nullopt;
  }
  struct stat St {};
  if (::stat(Real.c_str(), &St) != 0) {
    *Error = "cannot read " + File + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(St.st_mode)) {
    *Error = File + " is not a regular file: a boot entry names a file to load";
    return std::nullopt;
  }
  auto Mounts = ReadMounts(Paths.MountInfo, Error);
  if (!Mounts)
    return std::nullopt;
  const Mount *M = MountOf(*Mounts, Real.string(), St.st_dev);
  if (M == nullptr) {
    *Error = "no mount in " + Paths.MountInfo + " holds " + Real.string();
    return std::nullopt;
  }
  // Asked before BlockDeviceOf, so a filesystem such as tmpfs is refused with its own reason and
  // not with a failed device lookup.
  if (std::string Why = NoBlockDeviceReason(*M); !Why.empty()) {
    *Error =
        File + " is on " + M->MountPoint + ", which has no partition firmware can read: " + Why;
    return std::nullopt;
  }
  auto Device = BlockDeviceOf(Paths, St.st_dev, Error);
  if (!Device)
    return std::nullopt;
  auto L = FromBlockDevice(Paths, *Device, Error);
  if (!L)
    return std::nullopt;
  // Replaces the mount FromBlockDevice may have found: the same filesystem can be mounted in
  // several places, and this is the one that holds the file.
  L->MountPoint = M->MountPoint;
  // The path inside the filesystem: the mount's own root (not "/" for a
  // bind mount of a subdirectory), then the rest of the path.
  std::string Inside = M->Root == "/" ? "" : M->Root;
  // /boot/efi/EFI/a.efi on a mount at /boot/efi with root "/" gives "/EFI/a.efi". A bind mount of
  // "/EFI" at /mnt turns /mnt/a.efi into "/EFI" + "/a.efi", the same path. For a mount at "/"
  // nothing is cut, since that one character is the path's leading slash.
  Inside += Real.string().substr(M->MountPoint == "/" ? 0 : M->MountPoint.size());
  auto Loader = LoaderPath(Inside, Error);
  if (!Loader)
    return std::nullopt;
  L->File = *Loader;
  return L;
}

std::optional<Location> LocateDiskPartition(const HostPaths &Paths, const std::string &Disk,
                                            std::uint32_t Number,
                                            std::optional<std::uint32_t> BlockSize,
                                            std::string *Error) {
  auto File = DiskFile::Open(Disk, BlockSize, Error);
  if (!File)
    return std::nullopt;
  Location L;
  L.Disk = Disk;
  L.DiskIsImage = !File->IsDevice();
  if (File->IsDevice()) {
    struct stat St {};
    // The open descriptor is asked, not the name again, so the device looked up in sysfs is the
    // one whose table is read below.
    if (::fstat(File->Descriptor(), &St) != 0) {
      *Error = "cannot read " + Disk + ": " + std::strerror(errno);
      return std::nullopt;
    }
    auto D = BlockDeviceOf(Paths, St.st_rdev, Error);
    if (!D)
      return std::nullopt;
    if (D->IsPartition) {
      *Error = Disk + " is partition " + std::to_string(D->Number) + " of " + D->DiskNode +
               ": give the whole disk with --disk, or this partition with --partition";
      return std::nullopt;
    }
    L.DiskSysDir = D->SysDir;
  }
  auto P = ReadPartition(*File, Number, Error);
  if (!P)
    return std::nullopt;
  L.Part = *P;
  if (!L.DiskIsImage) {
    // The kernel's device for it, and its mount, when there are.
    BlockDevice Whole;
    Whole.SysDir = L.DiskSysDir;
    // Matched by first byte, since the kernel's start is in bytes and the table's in logical
    // blocks: block 2048 of 512 bytes is byte 1048576.
    for (const BlockDevice &D : PartitionsOf(Paths, Whole))
      if (D.StartByte == P->ByteOffset()) {
        std::string Ignored;
        // This opens the disk and reads its table a second time. Just the device name and mount
        // are taken from it; L.Part stays as ReadPartition gave it, and a failure leaves both
        // names empty.
        if (auto Found = FromBlockDevice(Paths, D, &Ignored)) {
          L.PartitionDevice = Found->PartitionDevice;
          L.MountPoint = Found->MountPoint;
        }
        break;
      }
  }
  return L;
}

std::optional<Location> LocatePartitionDevice(const HostPaths &Paths, const std::string &Device,
                                              std::string *Error) {
  auto D = BlockDeviceAt(Paths, Device, Error);
  if (!D)
    return std::nullopt;
  return FromBlockDevice(Paths, *D, Error);
}

std::optional<std::string> LoaderPath(const std::string &Typed, std::string *Error) {
  std::string Out;
  std::size_t At = 0;
  // Splits at either slash and drops empty parts, so "/EFI//BOOT/a.efi" becomes "\EFI\BOOT\a.efi".
  // At may equal the size, which yields one last empty part; At = End + 1 then passes the size and
  // ends the loop.
  while (At <= Typed.size()) {
    std::size_t End = Typed.find_first_of("/\\", At);
    if (End == std::string::npos)
      End = Typed.size();
    const std::string Part = Typed.substr(At, End - At);
    if (Part == "." || Part == "..") {
      *Error = "a loader path has no \".\" or \"..\": " + Typed;
      return std::nullopt;
    }
    if (!Part.empty())
      Out += "\\" + Part;
    At = End + 1;
  }
  // Reached with nothing collected for "" and for input made of slashes alone.
  if (Out.empty()) {
    *Error = "a loader path names a file, as in \\EFI\\BOOT\\BOOTX64.EFI: '" + Typed + "'";
    return std::nullopt;
  }
  return Out;
}

std::vector<std::uint8_t> HardDriveNode(const Partition &P) {
  using namespace HardDriveNode;
  std::vector<std::uint8_t> N(Size, 0);
  N[0] = MEDIA_DEVICE_PATH;
  N[1] = MEDIA_HARDDRIVE_DP;
  // The length field counts the whole node, its four-byte header included; a reader steps to the
  // next node by it.
  WriteUnaligned16(&N[2], Size);
  WriteUnaligned32(&N[PartitionNumber], P.Number);
  WriteUnaligned64(&N[PartitionStart], P.Start);
  WriteUnaligned64(&N[PartitionSize], P.Size);
  std::copy(P.Signature.begin(), P.Signature.end(), N.begin() + Signature);
  // One choice sets both the table format and the signature type, so the two bytes cannot
  // disagree.
  const bool Gpt = P.Format == TableFormat::Gpt;
  N[MBRType] = Gpt ? GptPartitionTable : MbrPartitionTable;
  N[SignatureType] = Gpt ? GuidSignature : MbrSignature;
  return N;
}

std::optional<std::vector<std::uint8_t>> FilePathNode(const std::string &Path, std::string *Error) {
  auto Text = tool::Utf8ToUcs2(Path, Error);
  if (!Text)
    return std::nullopt;
  // Two bytes for each character and for the closing NUL: "\EFI\BOOT\BOOTX64.EFI" has 21
  // characters, so 4 + 2 * 22 = 48 bytes.
  const std::size_t Length = FilePathNode::PathName + 2 * (Text->size() + 1);
  // The node's length field has 16 bits, and the cast below would cut a larger value. 32764
  // characters still fit (65534 bytes); one more needs 65536.
  if (Length > 0xFFFF) {
    *Error =
        "the file path is too long for one node (" + std::to_string(Text->size()) + " characters)";
    return std::nullopt;
  }
  // The zero fill also supplies the closing NUL, which the loop below does not write.
  std::vector<std::uint8_t> N(Length, 0);
  N[0] = MEDIA_DEVICE_PATH;
  N[1] = MEDIA_FILEPATH_DP;
  WriteUnaligned16(&N[2], static_cast<UINT16>(Length));
  for (std::size_t I = 0; I < Text->size(); ++I)
    WriteUnaligned16(&N[FilePathNode::PathName + 2 * I], (*Text)[I]);
  return N;
}

std::optional<std::vector<std::uint8_t>>
DevicePath(const Location &L, const std::vector<std::uint8_t> &Prefix, std::string *Error) {
  // Prefix must not carry an end node of its own, because a reader stops at the first one and
  // would miss HD().
  std::vector<std::uint8_t> Path = Prefix;
  const std::vector<std::uint8_t> Hd = HardDriveNode(L.Part);
  Path.insert(Path.end(), Hd.begin(), Hd.end());
  if (!L.File.empty()) {
    auto File = FilePathNode(L.File, Error);
    if (!File)
      return std::nullopt;
    Path.insert(Path.end(), File->begin(), File->end());
  }
  const auto *End = reinterpret_cast<const std::uint8_t *>(&EndDevicePathTemplate);
  Path.insert(Path.end(), End, End + sizeof(EndDevicePathTemplate));
  return Path;
}

} // namespace disk
