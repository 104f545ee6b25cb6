// SPDX-License-Identifier: MIT
#include "tools/common/ReadOnlyVariables.h"

#include "tools/common/Efivarfs.h"
#include "tools/common/FileInput.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace tool {

namespace {

// Explains why a directory takes no writes. ReadOnlyVariablesMessage checks for a read-only mount,
// then for efivarfs, and only then asks FirmwareIsUBoot, which looks for traces under Sysfs.
bool StartsWithFile(const std::string &Path, const std::string &Text) {
  auto Read = ReadRegularFile(Path, 4096);
  return Read.Bytes && std::string(Read.Bytes->begin(), Read.Bytes->end()).rfind(Text, 0) == 0;
}

} // namespace

// The vendor file need only begin with the text, so a line end after it does not matter. If that
// file cannot be read, the device tree entry decides, and there its existence is enough.
bool FirmwareIsUBoot(const std::string &Sysfs) {
  struct stat Info;
  return StartsWithFile(Sysfs + "/class/dmi/id/bios_vendor", "U-Boot") ||
         ::stat((Sysfs + "/firmware/devicetree/base/chosen/u-boot,version").c_str(), &Info) == 0;
}

std::optional<std::string> ReadOnlyVariablesMessage(const std::string &Directory,
                                                    const std::string &Sysfs) {
  struct statvfs Info;
  // A failing statvfs also gives no message, so an empty result does not prove that Directory
  // exists.
  if (::statvfs(Directory.c_str(), &Info) != 0 || (Info.f_flag & ST_RDONLY) == 0)
    return std::nullopt;
  if (!IsOnEfivarfs(Directory))
    return Directory + " is on a read-only filesystem; nothing changed";
  std::string Message = "the firmware does not take variable writes while the system runs (" +
                        Directory + " is mounted read-only); nothing changed";
  if (FirmwareIsUBoot(Sysfs))
    Message += ". This firmware is U-Boot, which keeps its variables in ubootefi.var on the EFI "
               "system partition: change that file with --varstore ESP/ubootefi.var, and "
               "U-Boot reads it at its next start";
  return Message;
}

} // namespace tool
