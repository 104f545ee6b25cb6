// SPDX-License-Identifier: MIT
#include "tools/varstore/FirmwareVariables.h"

#include "tools/common/FileInput.h"
#include "tools/varstore/EfivarfsStore.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace varstore {

namespace {

// Works out whether the firmware is U-Boot and turns two states of the variable directory, no
// efivarfs mounted and mounted read-only, into messages for the user. Both message functions
// return nothing when their case does not apply, and otherwise end with the U-Boot hint, which is
// empty on other firmware. They only look at the system and change nothing.
bool StartsWithFile(const std::string &Path, const std::string &Text) {
  auto Read = tool::ReadRegularFile(Path, 4096);
  // Searching backwards from position 0 can match only at the start: "U-Boot" followed by a
  // newline passes, "Das U-Boot" does not.
  return Read.Bytes && std::string(Read.Bytes->begin(), Read.Bytes->end()).rfind(Text, 0) == 0;
}

// Under U-Boot, where to change the variables instead.
std::string UBootHint(const std::string &Sysfs) {
  if (!FirmwareIsUBoot(Sysfs))
    return "";
  // Starts with a full stop because it is appended to a message that has none.
  return ". This firmware is U-Boot, which keeps its variables in ubootefi.var on the EFI "
         "system partition: change that file with --varstore ESP/ubootefi.var, and U-Boot "
         "reads it at its next start";
}

} // namespace

bool FirmwareIsUBoot(const std::string &Sysfs) {
  struct stat Info;
  // Either sign is enough, since a device-tree board may have no SMBIOS data. For the second, only
  // the existence of the file counts.
  return StartsWithFile(Sysfs + "/class/dmi/id/bios_vendor", "U-Boot") ||
         ::stat((Sysfs + "/firmware/devicetree/base/chosen/u-boot,version").c_str(), &Info) == 0;
}

std::optional<std::string> UnavailableVariablesMessage(const std::string &Directory,
                                                       const std::string &Sysfs) {
  struct stat Info;
  if (Directory != DefaultEfivarfsDirectory || ::stat(Directory.c_str(), &Info) != 0 ||
      IsOnEfivarfs(Directory))
    return std::nullopt;
  return "the firmware's variables are not available: no efivarfs is mounted on " + Directory +
         " (the kernel runs without the firmware's runtime services, as with efi=noruntime, "
         "or efivarfs is not mounted); name a directory of Name-GUID files with --efivarfs DIR" +
         UBootHint(Sysfs);
}

std::optional<std::string> ReadOnlyVariablesMessage(const std::string &Directory,
                                                    const std::string &Sysfs) {
  struct statvfs Info;
  // f_flag is valid only when statvfs succeeded, so that is tested first.
  if (::statvfs(Directory.c_str(), &Info) != 0 || (Info.f_flag & ST_RDONLY) == 0 ||
      !IsOnEfivarfs(Directory))
    return std::nullopt;
  return "the firmware does not take variable writes while the system runs (" + Directory +
         " is mounted read-only); nothing changed" + UBootHint(Sysfs);
}

} // namespace varstore
