// SPDX-License-Identifier: MIT
// Where the derivation reads Linux's view of the machine: sysfs, the device
// nodes and the mount table. Tests (and a later fixture option) point these
// at trees of their own.
#pragma once

#include <string>

namespace disk {

struct HostPaths {
  std::string Sys = "/sys";
  std::string Dev = "/dev";
  std::string MountInfo = "/proc/self/mountinfo";
};

} // namespace disk
