// SPDX-License-Identifier: MIT
#include "tools/devpath/LoadOptionInput.h"

#include "base/ByteOrder.h"
#include "tools/common/HexText.h"
#include "tools/common/TextCodec.h"
#include "tools/devpath/PathConversion.h"

#include <nsg/devpath.h>

namespace devpath {

void AddPathArgs(CLI::App *Sub, std::vector<std::string> &Paths, bool &Lenient) {
  Sub->add_option("--path", Paths,
                  "device path text; give it again for more paths in the FilePathList")
      ->required()
      ->allow_extra_args(false);
  Sub->add_flag("--lenient", Lenient,
                "read the paths as the libraries do, without refusing a parameter they pass "
                "over (such as Pci(zz,0), read as Pci(0x0,0x0))");
}

void AddLoadOptionArgs(CLI::App *Sub, LoadOptionArgs &Args, const char *DescriptionFlag) {
  Sub->add_option(DescriptionFlag, Args.Description, "the entry's description, as menus show it")
      ->required();
  AddPathArgs(Sub, Args.Paths, Args.Lenient);
  CLI::Option *Hex =
      Sub->add_option("--optional-data", Args.OptionalHex, "optional data as hex bytes");
  Sub->add_option("--optional-data-text", Args.OptionalText,
                  "optional data as a UCS-2 string with its terminating NUL (the arguments a "
                  "loader such as shim or a kernel reads)")
      ->excludes(Hex);
  Sub->add_flag("--inactive", Args.Inactive, "leave LOAD_OPTION_ACTIVE clear");
  Sub->add_flag("--hidden", Args.Hidden, "set LOAD_OPTION_HIDDEN (firmware menus skip it)");
  Sub->add_option("--category", Args.Category, "boot (default) or app")
      ->check(CLI::IsMember({"boot", "app"}));
}

std::optional<DevicePaths> FilePathListOf(const std::vector<std::string> &Paths, bool Lenient,
                                          std::string *Error) {
  DevicePaths List;
  for (const std::string &Text : Paths) {
    FromTextResult R = TextToBytes(Text, Scope::Path, Lenient ? Reading::Lenient : Reading::Strict);
    if (!R.Bytes) {
      *Error = "--path " + Text + ": " + R.Error;
      return std::nullopt;
    }
    List.push_back(std::move(*R.Bytes));
  }
  return List;
}

std::optional<std::vector<std::uint8_t>> BuildLoadOption(const LoadOptionArgs &Args,
                                                         std::string *Error) {
  std::string Why;
  auto Paths = FilePathListOf(Args.Paths, Args.Lenient, Error);
  if (!Paths)
    return std::nullopt;
  std::vector<std::uint8_t> Optional;
  if (!Args.OptionalHex.empty()) {
    auto Bytes = tool::ParseHex(Args.OptionalHex, &Why);
    if (!Bytes) {
      *Error = "--optional-data: " + Why;
      return std::nullopt;
    }
    Optional = std::move(*Bytes);
  } else if (!Args.OptionalText.empty()) {
    auto Text = tool::Utf8ToUcs2(Args.OptionalText, &Why, tool::AboveFFFF::Pairs);
    if (!Text) {
      *Error = "--optional-data-text: " + Why;
      return std::nullopt;
    }
    Optional.resize(2 * (Text->size() + 1));
    for (std::size_t I = 0; I < Text->size(); ++I)
      WriteUnaligned16(Optional.data() + 2 * I, (*Text)[I]);
  }
  std::uint32_t Attributes =
      (Args.Inactive ? 0 : NSGDP_LOAD_OPTION_ACTIVE) |
      (Args.Hidden ? NSGDP_LOAD_OPTION_HIDDEN : 0) |
      (Args.Category == "app" ? NSGDP_LOAD_OPTION_CATEGORY_APP : NSGDP_LOAD_OPTION_CATEGORY_BOOT);
  auto Bytes = EncodeLoadOption(Attributes, Args.Description, *Paths, Optional, &Why);
  if (!Bytes)
    *Error = Why;
  return Bytes;
}

} // namespace devpath
