// SPDX-License-Identifier: MIT
// A load option as the command line describes it (description, device path
// texts, optional data, attribute flags), shared by make-load-option and
// boot create, and the FilePathList of path texts that boot set-path takes.
#pragma once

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
};

struct LoadOptionArgs {
  std::string Description;
  PathArgs Paths;
  std::string OptionalHex;
  std::string OptionalText;
  bool Inactive = false;
  bool Hidden = false;
  std::string Category = "boot";
};

// The options on Sub; the description under DescriptionFlag (--description
// or --label).
void AddLoadOptionArgs(CLI::App *Sub, LoadOptionArgs &Args, const char *DescriptionFlag);

// --path (one or more, each a whole device path text) or --path-file (one
// path text a line, of any length), one of the two; --lenient.
void AddPathArgs(CLI::App *Sub, PathArgs &Paths);

// The device paths one after another, each closed by its end node.
std::optional<std::vector<std::uint8_t>> FilePathListOf(const PathArgs &Paths, std::string *Error);

// The EFI_LOAD_OPTION bytes; Error says which argument is wrong.
std::optional<std::vector<std::uint8_t>> BuildLoadOption(const LoadOptionArgs &Args,
                                                         std::string *Error);

} // namespace devpath
