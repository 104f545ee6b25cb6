// SPDX-License-Identifier: MIT
// The ways of naming where a boot loader is, shared by path-of and the boot
// commands: a file on a mounted filesystem, --disk DISK --part N (a device
// or an image), or --partition DEV, each with --loader PATH where the file
// is not given; the loader checked on the partition's filesystem unless
// --no-check-loader. Gives the device path with the location it came from.
#pragma once

#include "tools/disk/ShortFormPath.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devpath {

struct PartitionSelector {
  std::string File;             // path-of's FILE, boot's --file
  std::string Disk;             // --disk
  std::uint32_t Part = 0;       // --part
  std::string Partition;        // --partition
  std::string Loader;           // --loader
  std::uint32_t SectorSize = 0; // --sector-size, 0 when not given
  bool NoCheckLoader = false;
  disk::HostPaths Paths; // --mountinfo sets Paths.MountInfo
  bool Given() const {
    return !File.empty() || !Disk.empty() || !Partition.empty() || !Loader.empty();
  }
};

// --mountinfo FILE: the mount table to read instead of /proc/self/mountinfo.
void AddMountTableOption(CLI::App *Sub, disk::HostPaths &Paths);

// The options on Sub (--mountinfo among them). FileOption: "--file" in the boot commands; empty for
// path-of, where FILE is the positional argument. Returns the options that
// select (the file, --disk, --partition, --loader), for a caller's excludes.
std::vector<CLI::Option *> AddPartitionSelector(CLI::App *Sub, PartitionSelector &S,
                                                const char *FileOption);

struct DerivedPath {
  disk::Location Where;
  std::vector<std::uint8_t> Bytes; // the whole device path, end node included
  std::string Text;
  std::string LoaderCheck; // "found", "missing" (with --no-check-loader), "not checked", "skipped"
  std::vector<std::string> Warnings;
};

// The device path the selector names. LoaderAlone: --loader without a disk
// or partition takes the mounted EFI system partition (the boot commands);
// path-of refuses that. A usage error (no or two selectors) sets *Usage.
std::optional<DerivedPath> DerivePath(const PartitionSelector &S, bool LoaderAlone, bool *Usage,
                                      std::string *Error);

// The fields of a derivation as JSON (path-of --json, esp --json).
nlohmann::json LocationJson(const disk::Location &L);

} // namespace devpath
