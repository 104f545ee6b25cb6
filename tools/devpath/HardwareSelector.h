// SPDX-License-Identifier: MIT
// The hardware selectors of path-of (--block DEV --full, --netdev IFACE with
// --ipv4/--ipv6 and --uri, the trees of --sysfs/--procfs): their options and
// the device path they give, as bytes through the device path library, so
// that a boot command can take the same selectors.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devpath {

struct HardwareSelector {
  std::string Block, Netdev, Uri, Sys, Proc;
  bool Full = false, V4 = false, V6 = false;
  bool Given() const { return !Block.empty() || !Netdev.empty(); }
};

// --netdev, --ipv4, --ipv6, --uri and the tree options; with Block, also
// --block and --full.
void AddHardwareSelector(CLI::App *Sub, HardwareSelector &S, bool Block);

struct HardwarePathBytes {
  std::vector<std::uint8_t> Bytes; // the whole path with its end node
  std::vector<std::string> Notes;  // what was written without being read
};

// The path of the selected disk or card; *Usage tells a usage error (exit
// 2) from a refusal or a failure (exit 1).
std::optional<HardwarePathBytes> DeriveHardwarePath(const HardwareSelector &S, bool *Usage,
                                                    std::string *Error);

// The hardware path of the disk whose sysfs directory is DiskSysDir, without
// its end node: the prefix path-of --full puts in front of HD().
std::optional<HardwarePathBytes> DiskPrefix(const HardwareSelector &S,
                                            const std::string &DiskSysDir, std::string *Error);

} // namespace devpath
