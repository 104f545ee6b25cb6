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

struct LoadOptionArgs {
  std::string Description;
  std::vector<std::string> Paths;
  bool Lenient = false;
  std::string OptionalHex;
  std::string OptionalText;
  bool Inactive = false;
  bool Hidden = false;
  std::string Category = "boot";
};

// The options on Sub; the description under DescriptionFlag (--description
// or --label).
void AddLoadOptionArgs(CLI::App *Sub, LoadOptionArgs &Args, const char *DescriptionFlag);

// --path options: one or more, each a whole device path text, read
// strictly unless --lenient.
void AddPathArgs(CLI::App *Sub, std::vector<std::string> &Paths, bool &Lenient);

// The device paths of the texts, each closed by its end node.
std::optional<DevicePaths> FilePathListOf(const std::vector<std::string> &Paths, bool Lenient,
                                          std::string *Error);

// The EFI_LOAD_OPTION bytes; Error says which argument is wrong.
std::optional<std::vector<std::uint8_t>> BuildLoadOption(const LoadOptionArgs &Args,
                                                         std::string *Error);

} // namespace devpath
