// SPDX-License-Identifier: MIT
// A load option as the command line describes it (description, device path
// texts, optional data, attribute flags), shared by make-load-option and
// boot create, and the FilePathList of path texts that boot set-path takes.
#pragma once

#include "tools/devpath/LoadOption.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devpath {

// The device paths of a FilePathList: --path texts, or the lines of a
// --path-file (standard input for "-"), read strictly unless Lenient.
struct PathArgs {
  std::vector<std::string> Texts;
  std::string File;
  bool Lenient = false;
  bool Given() const { return !Texts.empty() || !File.empty(); }
};

struct LoadOptionArgs {
  std::string Description;
  PathArgs Paths;
  std::string OptionalHex;
  std::string OptionalText;
  bool Inactive = false;
  bool Hidden = false;
  std::string Category = "boot";
  // Set instead of Paths: the FilePathList derived from a file or partition.
  std::optional<std::vector<std::uint8_t>> FilePathList;
};

// The options on Sub; the description under DescriptionFlag (--description
// or --label). Returns --path and --path-file (see AddPathArgs).
std::vector<CLI::Option *> AddLoadOptionArgs(CLI::App *Sub, LoadOptionArgs &Args,
                                             const char *DescriptionFlag, bool PathRequired = true);

// --path (one or more, each a whole device path text) or --path-file (one
// path text a line, of any length), one of the two (required unless
// Required is false: the path may come from elsewhere); --lenient. Returns
// --path and --path-file, for a caller's excludes.
std::vector<CLI::Option *> AddPathArgs(CLI::App *Sub, PathArgs &Paths, bool Required = true);

// A description as the load option stores it (UCS-2 units).
std::optional<std::u16string> DescriptionUnits(const std::string &Utf8, std::string *Error);

// Optional data from hex, or from text as a UCS-2 string with its NUL;
// Error gives the reason alone.
std::optional<std::vector<std::uint8_t>> OptionalDataFromHex(const std::string &Hex,
                                                             std::string *Error);
std::optional<std::vector<std::uint8_t>> OptionalDataFromText(const std::string &Text,
                                                              std::string *Error);

// The device paths of the texts, each closed by its end node.
std::optional<DevicePaths> FilePathListOf(const PathArgs &Paths, std::string *Error);

// The EFI_LOAD_OPTION bytes; Error says which argument is wrong.
std::optional<std::vector<std::uint8_t>> BuildLoadOption(const LoadOptionArgs &Args,
                                                         std::string *Error);

} // namespace devpath
