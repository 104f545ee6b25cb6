// SPDX-License-Identifier: MIT
#include "tools/disk/Mounts.h"

#include "tools/common/FileInput.h"

#include <sstream>
#include <string_view>
#include <sys/sysmacros.h>

namespace disk {

namespace {

// mountinfo writes space, tab, newline and backslash as \ooo.
std::string Unescape(std::string_view Field) {
  std::string Out;
  for (std::size_t I = 0; I < Field.size(); ++I) {
    // A first digit of at most 3 keeps the value within a byte: \040 is 4 * 8 = 32, a space, and
    // \377 is 255. A backslash without three such digits after it is copied as it is.
    if (Field[I] == '\\' && I + 3 < Field.size() && Field[I + 1] >= '0' && Field[I + 1] <= '3' &&
        Field[I + 2] >= '0' && Field[I + 2] <= '7' && Field[I + 3] >= '0' && Field[I + 3] <= '7') {
      Out += static_cast<char>((Field[I + 1] - '0') * 64 + (Field[I + 2] - '0') * 8 +
                               (Field[I + 3] - '0'));
      I += 3;
    } else {
      Out += Field[I];
    }
  }
  return Out;
}

// Matches whole components: /boot/efi holds /boot/efi/EFI but not /boot/efi2. "/" is handled apart
// because its slash is already the last character of the prefix.
bool Under(const std::string &Path, const std::string &Dir) {
  if (Dir == "/")
    return !Path.empty() && Path[0] == '/';
  return Path.compare(0, Dir.size(), Dir) == 0 &&
         (Path.size() == Dir.size() || Path[Dir.size()] == '/');
}

} // namespace

std::optional<std::vector<Mount>> ReadMounts(const std::string &MountInfo, std::string *Error) {
  // procfs files report size 0; read them as a stream, bounded.
  tool::FileRead Read = tool::ReadRegularFile(MountInfo);
  if (!Read.Bytes) {
    *Error = Read.Error;
    return std::nullopt;
  }
  std::vector<Mount> Mounts;
  std::istringstream In(std::string(Read.Bytes->begin(), Read.Bytes->end()));
  for (std::string Line; std::getline(In, Line);) {
    // ID PARENT MAJ:MIN ROOT MOUNTPOINT OPTIONS [OPTIONAL...] - FSTYPE SOURCE SUPER
    std::istringstream Fields(Line);
    std::string Id, Parent, Numbers, Root, Point, Word;
    if (!(Fields >> Id >> Parent >> Numbers >> Root >> Point))
      continue;
    // The number of optional fields varies, so words are skipped up to the lone "-". Without one,
    // Type stays empty and the line is dropped below.
    while (Fields >> Word && Word != "-") {
    }
    std::string Type, Source;
    Fields >> Type >> Source;
    unsigned Major = 0, Minor = 0;
    char Colon = 0;
    std::istringstream Pair(Numbers);
    if (!(Pair >> Major >> Colon >> Minor) || Colon != ':' || Type.empty())
      continue;
    // Unescaping waits until the line has been split; an escaped space decoded earlier would cut a
    // field in two.
    Mounts.push_back(
        {makedev(Major, Minor), Unescape(Root), Unescape(Point), Unescape(Type), Unescape(Source)});
  }
  // An empty table counts as an error, so a vector that is returned holds at least one mount.
  if (Mounts.empty()) {
    *Error = "no mounts in " + MountInfo;
    return std::nullopt;
  }
  return Mounts;
}

// The result points into Mounts and is valid only while that vector lives unchanged.
const Mount *MountOf(const std::vector<Mount> &Mounts, const std::string &Path, dev_t Device) {
  const Mount *Best = nullptr;
  for (const Mount &M : Mounts)
    if (Under(Path, M.MountPoint) &&
        (Best == nullptr || M.MountPoint.size() >= Best->MountPoint.size()))
      Best = &M;
  // The device is compared only for the winning mount. On a mismatch the answer is null, not a
  // shorter mount point, because the winner hides what lies beneath it.
  return Best != nullptr && Best->Device == Device ? Best : nullptr;
}

std::string NoBlockDeviceReason(const Mount &M) {
  struct Kind {
    std::string_view Type;
    const char *Why;
  };
  static constexpr Kind Kinds[] = {
      {"tmpfs", "a tmpfs filesystem lives in memory"},
      {"ramfs", "a ramfs filesystem lives in memory"},
      {"overlay", "an overlay filesystem is made of other directories"},
      {"nfs", "NFS is a network filesystem"},
      {"nfs4", "NFS is a network filesystem"},
      {"cifs", "SMB is a network filesystem"},
      {"smb3", "SMB is a network filesystem"},
      {"9p", "9p is a network or host-shared filesystem"},
      {"virtiofs", "virtiofs is shared from the host"},
      {"ceph", "Ceph is a network filesystem"},
      {"proc", "proc is a kernel interface"},
      {"sysfs", "sysfs is a kernel interface"},
      {"devtmpfs", "devtmpfs lives in memory"},
  };
  for (const Kind &K : Kinds)
    if (M.FsType == K.Type)
      return K.Why;
  if (M.FsType.rfind("fuse", 0) == 0)
    return "a FUSE filesystem (" + M.FsType + ") is served by a program";
  // Linux gives major number 0 to filesystems without a block device number, so this test covers
  // types that the list above does not name.
  if (major(M.Device) == 0)
    return "a " + M.FsType + " filesystem has no block device of its own";
  return "";
}

} // namespace disk
