// SPDX-License-Identifier: MIT
#include "tools/devpath/PartitionSelector.h"

#include "base/GuidField.h"
#include "tools/common/GuidText.h"
#include "tools/common/HexText.h"
#include "tools/devpath/PathConversion.h"
#include "tools/disk/EspSearch.h"
#include "tools/disk/LoaderCheck.h"

#include <cstdio>

namespace devpath {

namespace {

// "0x12AB34CD" as HD() writes an MBR signature; "0xEF" for a type byte.
std::string Hex(std::uint32_t V, int Digits) {
  // The buffer holds exactly the widest result: two characters of prefix, eight digits and the NUL
  // make 11. Digits is a minimum width with zeros in front, so Hex(0x1F, 8) gives "0x0000001F",
  // and more than 8 would be cut short by snprintf.
  char Text[11];
  std::snprintf(Text, sizeof Text, "0x%0*X", Digits, V);
  return Text;
}

std::string Where(const disk::Location &L) {
  return "partition " + std::to_string(L.Part.Number) + " of " + L.Disk;
}

} // namespace

void AddMountTableOption(CLI::App *Sub, disk::HostPaths &Paths) {
  Sub->add_option("--mountinfo", Paths.MountInfo,
                  "the mount table to read, in /proc/self/mountinfo's form")
      ->capture_default_str();
}

std::vector<CLI::Option *> AddPartitionSelector(CLI::App *Sub, PartitionSelector &S,
                                                const char *FileOption) {
  AddMountTableOption(Sub, S.Paths);
  // An empty FileOption makes the file a positional argument; otherwise it is an option under the
  // given name. Both fill S.File, so DerivePath does not need to know which command it serves.
  CLI::Option *File =
      *FileOption == '\0'
          ? Sub->add_option("file", S.File, "a file on a mounted filesystem (the loader)")
          : Sub->add_option(FileOption, S.File, "the loader: a file on a mounted filesystem");
  CLI::Option *Disk =
      Sub->add_option("--disk", S.Disk, "a whole-disk block device or a disk image file");
  CLI::Option *Part = Sub->add_option("--part", S.Part, "the partition's number in the table");
  CLI::Option *Partition =
      Sub->add_option("--partition", S.Partition, "a partition block device (/dev/nvme0n1p1)");
  CLI::Option *Loader = Sub->add_option(
      "--loader", S.Loader, "the loader's path on the partition (\\EFI\\debian\\shimx64.efi)");
  CLI::Option *Sector = Sub->add_option("--sector-size", S.SectorSize,
                                        "an image's logical block size: 512 or 4096 (default: "
                                        "from its GPT header, else 512)");
  Sub->add_flag("--no-check-loader", S.NoCheckLoader,
                "do not look for the loader on the partition's filesystem");
  // CLI11 applies an exclusion in both directions, so one call for each pair is enough. Loader
  // stays allowed beside Disk and Partition, where it names the file on the chosen partition, but
  // not beside File, which already is the loader.
  File->excludes(Disk)->excludes(Partition)->excludes(Loader);
  Disk->excludes(Partition);
  // The two needs together make --disk and --part come as a pair, so DerivePath can use S.Part
  // without asking whether it was given.
  Part->needs(Disk);
  Disk->needs(Part);
  Sector->needs(Disk);
  // --part and --sector-size are left out because both need --disk: a caller that excludes --disk
  // rules them out as well.
  return {File, Disk, Partition, Loader};
}

nlohmann::json LocationJson(const disk::Location &L) {
  const disk::Partition &P = L.Part;
  const bool Gpt = P.Format == disk::TableFormat::Gpt;
  nlohmann::json J;
  // Fields that do not apply, such as the mount point of an unmounted partition, come out as null
  // rather than as an empty string, and the keys stay present in every result.
  auto OrNull = [](const std::string &S) {
    return S.empty() ? nlohmann::json(nullptr) : nlohmann::json(S);
  };
  J["disk"] = L.Disk;
  J["disk_is_image"] = L.DiskIsImage;
  J["partition_device"] = OrNull(L.PartitionDevice);
  J["mount_point"] = OrNull(L.MountPoint);
  J["partition"] = P.Number;
  J["table"] = Gpt ? "gpt" : "mbr";
  // These are the signature type values of the HD() node itself: 1 for a 32-bit MBR signature, 2
  // for a GUID.
  J["signature_type"] = Gpt ? 2 : 1;
  // The signature bytes are read as a whole GUID for GPT, but as one 32-bit number for MBR, shown
  // with all eight digits.
  J["signature"] = Gpt ? tool::GuidText(ReadGuid(P.Signature.data()))
                       : Hex(ReadUnaligned32(P.Signature.data()), 8);
  J["start"] = P.Start;
  J["size"] = P.Size;
  J["block_size"] = P.BlockSize;
  J["partition_type"] = Gpt ? tool::GuidText(P.TypeGuid) : Hex(P.MbrType, 2);
  J["esp"] = P.Esp;
  J["file"] = OrNull(L.File);
  return J;
}

// Works in three stages: locate the partition, settle and check the loader's path, then encode the
// location and render it as text. Each stage returns nothing with Error set when it fails. Usage
// becomes true only when no selector was given that this caller accepts, so every other failure
// counts as a failure of the work itself.
std::optional<DerivedPath> DerivePath(const PartitionSelector &S, bool LoaderAlone, bool *Usage,
                                      std::string *Error) {
  const disk::HostPaths &Paths = S.Paths;
  *Usage = false;
  std::optional<disk::Location> L;
  // The first selector that is set decides. The option rules of AddPartitionSelector keep File,
  // Disk and Partition apart, but a caller filling the struct by hand gets this order of
  // precedence without an error.
  if (!S.File.empty()) {
    L = disk::LocateFile(Paths, S.File, Error);
  } else if (!S.Disk.empty()) {
    // A sector size of 0 means it was not given and is passed as nullopt, which leaves the block
    // size to the lookup.
    L = disk::LocateDiskPartition(
        Paths, S.Disk, S.Part,
        S.SectorSize == 0 ? std::nullopt : std::optional<std::uint32_t>(S.SectorSize), Error);
  } else if (!S.Partition.empty()) {
    L = disk::LocatePartitionDevice(Paths, S.Partition, Error);
  } else if (!S.Loader.empty() && LoaderAlone) {
    disk::EspSearch Found = disk::FindEsps(Paths, Error);
    if (Found.Found.empty()) {
      // An error from the search itself, such as an unreadable mount table, is more exact than the
      // general message, so it is kept.
      if (Error->empty())
        *Error = "--loader without --disk or --partition takes the mounted EFI system "
                 "partition, and none is mounted (looked at /efi, /boot/efi, /boot and every "
                 "vfat mount)";
      return std::nullopt;
    }
    // Several partitions may be found; the first in the search's order is taken, the same one that
    // esp prints without --all.
    L = Found.Found.front();
  } else {
    *Usage = true;
    *Error = LoaderAlone ? "give the loader with --file FILE, --disk DISK --part N --loader PATH, "
                           "--partition DEV --loader PATH or --loader PATH (on the ESP)"
                         : "give FILE, --disk DISK --part N or --partition DEV";
    return std::nullopt;
  }
  if (!L)
    return std::nullopt;
  DerivedPath D;
  // With S.File the location already carries the file. Otherwise the loader's path is converted
  // here, and without --loader the derived path names the partition as located.
  if (S.File.empty() && !S.Loader.empty()) {
    auto File = disk::LoaderPath(S.Loader, Error);
    if (!File)
      return std::nullopt;
    L->File = *File;
  }
  // A different partition type is only a warning, since the path can still be built and some
  // firmware may accept it.
  if (!L->Part.Esp)
    D.Warnings.push_back(Where(*L) + " is not an EFI system partition (its type is not " +
                         (L->Part.Format == disk::TableFormat::Gpt
                              ? tool::GuidText(disk::EspTypeGuid)
                              : std::string("0xEF")) +
                         "): firmware may not look for loaders there");
  // This value stays when there is nothing to look up: no loader was named, or it was given as a
  // file that LocateFile has already worked from.
  D.LoaderCheck = "skipped";
  if (!L->File.empty() && S.File.empty()) {
    if (S.NoCheckLoader) {
      D.LoaderCheck = "not checked";
    } else {
      // Only a loader known to be missing stops the derivation. When the filesystem could not be
      // examined the path is still given, with a warning that carries the reason.
      const disk::LoaderCheck C = disk::CheckLoader(*L, L->File);
      switch (C.State) {
      case disk::LoaderState::Found:
        D.LoaderCheck = "found";
        break;
      case disk::LoaderState::Missing:
        *Error = L->File + " is not on " + Where(*L) + ": " + C.Detail +
                 " (--no-check-loader to use it anyway)";
        return std::nullopt;
      case disk::LoaderState::NotChecked:
        D.LoaderCheck = "not checked";
        D.Warnings.push_back("the loader was not checked on " + Where(*L) + ": " + C.Detail);
        break;
      }
    }
  }
  // The empty second argument means no nodes in front, which gives the short form; path-of --full
  // makes the same call again with the disk's hardware path there.
  auto Bytes = disk::DevicePath(*L, {}, Error);
  if (!Bytes)
    return std::nullopt;
  // Rendering also proves the bytes: a path that the library cannot turn into text is reported as
  // an error and not returned.
  const ToTextResult T = BytesToText(Bytes->data(), Bytes->size(), Scope::Path, false, false);
  if (!T.Text) {
    *Error = "the derived path does not render: " + T.Fault;
    return std::nullopt;
  }
  D.Where = *L;
  D.Bytes = std::move(*Bytes);
  D.Text = *T.Text;
  return D;
}

} // namespace devpath
