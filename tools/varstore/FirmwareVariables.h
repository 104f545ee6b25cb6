// SPDX-License-Identifier: MIT
// Why this system's firmware variables cannot be read or changed, in the
// user's terms. Linux mounts efivarfs read-only when the firmware's runtime
// services do not offer SetVariable (U-Boot answers GetVariable at run time
// but not SetVariable), and every create there fails with EROFS; booted
// without the runtime services (efi=noruntime), it has no efivarfs at all,
// and the mount point stays an empty directory.
#pragma once

#include <optional>
#include <string>

namespace varstore {

// Where a running Linux says which firmware booted it: the SMBIOS BIOS
// vendor and the device tree's /chosen node. A parameter so that tests can
// hand a directory of their own.
inline constexpr char DefaultSysfsDirectory[] = "/sys";

// True when the firmware that booted this system is U-Boot: SMBIOS names
// it, or U-Boot left its version in the device tree.
bool FirmwareIsUBoot(const std::string &Sysfs = DefaultSysfsDirectory);

// For the default efivarfs directory only: a message when it exists but no
// efivarfs is mounted there (an empty directory would list as a store with
// no variables); nothing otherwise, the missing directory included (its
// reader says so).
std::optional<std::string>
UnavailableVariablesMessage(const std::string &Directory,
                            const std::string &Sysfs = DefaultSysfsDirectory);

// The message for a changing command on Directory when it is an efivarfs
// mounted read-only (statvfs's ST_RDONLY): the firmware does not take
// variable writes while the system runs. Nothing otherwise: a plain
// directory on a read-only mount fails at its first write with the
// system's reason, and nothing is changed.
std::optional<std::string>
ReadOnlyVariablesMessage(const std::string &Directory,
                         const std::string &Sysfs = DefaultSysfsDirectory);

} // namespace varstore
