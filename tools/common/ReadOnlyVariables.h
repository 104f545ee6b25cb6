// SPDX-License-Identifier: MIT
// Why a variable directory takes no writes, in the user's terms. Linux
// mounts efivarfs read-only when the firmware's runtime services do not
// offer SetVariable (U-Boot answers GetVariable at run time but not
// SetVariable), and every create there fails with EROFS.
#pragma once

#include <optional>
#include <string>

namespace tool {

// Where a running Linux says which firmware booted it: the SMBIOS BIOS
// vendor and the device tree's /chosen node. A parameter so that tests can
// hand a directory of their own.
inline constexpr char DefaultSysfsDirectory[] = "/sys";

// True when the firmware that booted this system is U-Boot: SMBIOS names
// it, or U-Boot left its version in the device tree.
bool FirmwareIsUBoot(const std::string &Sysfs = DefaultSysfsDirectory);

// The message for a changing command on Directory when its filesystem is
// mounted read-only (statvfs's ST_RDONLY); nothing when it can be written.
// On efivarfs the message says that the firmware does not take variable
// writes while the system runs, and, under U-Boot, to write U-Boot's own
// variable file with --varstore instead.
std::optional<std::string>
ReadOnlyVariablesMessage(const std::string &Directory,
                         const std::string &Sysfs = DefaultSysfsDirectory);

} // namespace tool
