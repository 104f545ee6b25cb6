// SPDX-License-Identifier: MIT
#include "tools/devpath/LoadOptionInput.h"

#include "base/ByteOrder.h"
#include "tools/common/HexText.h"
#include "tools/common/TextCodec.h"
#include "tools/devpath/LoadOptionAttributes.h"
#include "tools/devpath/LoadOptionEncoder.h"
#include "tools/devpath/PathConversion.h"

namespace devpath {

CLI::Option *AddPathArgs(CLI::App *Sub, std::vector<std::string> &Paths, bool &Lenient) {
  CLI::Option *Path =
      Sub->add_option("--path", Paths,
                      "device path text; give it again for more paths in the FilePathList")
          ->allow_extra_args(false);
  Sub->add_flag("--lenient", Lenient,
                "read the paths as the libraries do, without refusing a parameter they pass "
                "over (such as Pci(zz,0), read as Pci(0x0,0x0))");
  return Path;
}

CLI::Option *AddLoadOptionArgs(CLI::App *Sub, LoadOptionArgs &Args, const char *DescriptionFlag) {
  Sub->add_option(DescriptionFlag, Args.Description, "the entry's description, as menus show it")
      ->required();
  CLI::Option *Path = AddPathArgs(Sub, Args.Paths, Args.Lenient);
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
  return Path;
}

std::optional<std::u16string> DescriptionUnits(const std::string &Utf8, std::string *Error) {
  return tool::Utf8ToUcs2(Utf8, Error);
}

std::optional<std::vector<std::uint8_t>> OptionalDataFromHex(const std::string &Hex,
                                                             std::string *Error) {
  return tool::ParseHex(Hex, Error);
}

std::optional<std::vector<std::uint8_t>> OptionalDataFromText(const std::string &Text,
                                                              std::string *Error) {
  auto Units = tool::Utf8ToUcs2(Text, Error);
  if (!Units)
    return std::nullopt;
  std::vector<std::uint8_t> Data(2 * (Units->size() + 1));
  for (std::size_t I = 0; I < Units->size(); ++I)
    WriteUnaligned16(Data.data() + 2 * I, (*Units)[I]);
  return Data;
}

std::optional<std::vector<std::uint8_t>> FilePathListOf(const std::vector<std::string> &Paths,
                                                        bool Lenient, std::string *Error) {
  std::vector<std::uint8_t> List;
  for (const std::string &Text : Paths) {
    std::string Why;
    auto Ucs2 = tool::Utf8ToUcs2(Text, &Why);
    if (!Ucs2) {
      *Error = "--path " + Text + ": " + Why;
      return std::nullopt;
    }
    FromTextResult R =
        TextToBytes(*Ucs2, Scope::Path, Lenient ? Reading::Lenient : Reading::Strict);
    if (!R.Bytes) {
      *Error = "--path " + Text + ": " + R.Error;
      return std::nullopt;
    }
    List.insert(List.end(), R.Bytes->begin(), R.Bytes->end());
  }
  return List;
}

std::optional<std::vector<std::uint8_t>> BuildLoadOption(const LoadOptionArgs &Args,
                                                         std::string *Error) {
  std::string Why;
  auto Description = DescriptionUnits(Args.Description, &Why);
  if (!Description) {
    *Error = "description: " + Why;
    return std::nullopt;
  }
  auto Paths =
      Args.FilePathList ? Args.FilePathList : FilePathListOf(Args.Paths, Args.Lenient, Error);
  if (!Paths)
    return std::nullopt;
  std::vector<std::uint8_t> Optional;
  if (!Args.OptionalHex.empty() || !Args.OptionalText.empty()) {
    const bool Hex = !Args.OptionalHex.empty();
    auto Bytes = Hex ? OptionalDataFromHex(Args.OptionalHex, &Why)
                     : OptionalDataFromText(Args.OptionalText, &Why);
    if (!Bytes) {
      *Error = std::string(Hex ? "--optional-data: " : "--optional-data-text: ") + Why;
      return std::nullopt;
    }
    Optional = std::move(*Bytes);
  }
  std::uint32_t Attributes = (Args.Inactive ? 0 : LOAD_OPTION_ACTIVE) |
                             (Args.Hidden ? LOAD_OPTION_HIDDEN : 0) |
                             (Args.Category == "app" ? LOAD_OPTION_CATEGORY_APP : 0);
  return EncodeLoadOption(Attributes, *Description, *Paths, Optional, Error);
}

} // namespace devpath
