// SPDX-License-Identifier: MIT
#include "tools/devpath/LoadOptionInput.h"

#include "base/ByteOrder.h"
#include "tools/common/FileInput.h"
#include "tools/common/HexText.h"
#include "tools/common/TextCodec.h"
#include "tools/devpath/PathConversion.h"

#include <nsg/devpath.h>

namespace devpath {

// Turns command-line arguments into the bytes of a load option. AddPathArgs and AddLoadOptionArgs
// bind options to the caller's argument structs, which must therefore outlive the parse.
// Afterwards BuildLoadOption gathers the paths through FilePathListOf, converts the optional data
// and hands the parts to EncodeLoadOption. A failing step returns nullopt with a reason in Error,
// to which the calling function adds the argument or line where it knows it.
std::vector<CLI::Option *> AddPathArgs(CLI::App *Sub, PathArgs &Paths, bool Required) {
  // Each --path takes one value: without allow_extra_args(false) a vector option would also
  // swallow the words after it, such as a positional argument.
  CLI::Option *Texts =
      Sub->add_option("--path", Paths.Texts,
                      "device path text; give it again for more paths in the FilePathList")
          ->allow_extra_args(false);
  CLI::Option *File = Sub->add_option(
      "--path-file", Paths.File,
      "read the device path texts from this file, one a line, of any length (- for standard "
      "input)");
  Texts->excludes(File);
  // The check sits in a callback because the counts are known only after parsing. CLI11 keeps one
  // such callback per subcommand, so setting another on Sub would replace this check.
  if (Required)
    Sub->callback([Texts, File] {
      if (Texts->count() == 0 && File->count() == 0)
        throw CLI::RequiredError("--path or --path-file");
    });
  Sub->add_flag("--lenient", Paths.Lenient,
                "read the paths as the libraries do, without refusing a parameter they pass "
                "over (such as Pci(zz,0), read as Pci(0x0,0x0))");
  return {Texts, File};
}

std::vector<CLI::Option *> AddLoadOptionArgs(CLI::App *Sub, LoadOptionArgs &Args,
                                             const char *DescriptionFlag, bool PathRequired) {
  Sub->add_option(DescriptionFlag, Args.Description, "the entry's description, as menus show it")
      ->required();
  std::vector<CLI::Option *> Path = AddPathArgs(Sub, Args.Paths, PathRequired);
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
  return tool::Utf8ToUcs2(Utf8, Error, tool::AboveFFFF::Pairs);
}

std::optional<std::vector<std::uint8_t>> OptionalDataFromHex(const std::string &Hex,
                                                             std::string *Error) {
  return tool::ParseHex(Hex, Error);
}

std::optional<std::vector<std::uint8_t>> OptionalDataFromText(const std::string &Text,
                                                              std::string *Error) {
  auto Units = tool::Utf8ToUcs2(Text, Error, tool::AboveFFFF::Pairs);
  if (!Units)
    return std::nullopt;
  // One unit more than the text needs, left at zero by the vector, is the terminating NUL: "ab"
  // gives 2 * (2 + 1) = 6 bytes, the last two zero.
  std::vector<std::uint8_t> Data(2 * (Units->size() + 1));
  for (std::size_t I = 0; I < Units->size(); ++I)
    WriteUnaligned16(Data.data() + 2 * I, (*Units)[I]);
  return Data;
}

namespace {

// The lines of a --path-file that hold a path text (a CR before the line end
// and lines of white space alone are left out), each named for messages.
struct PathLine {
  std::string Where;
  std::string Text;
};

std::optional<std::vector<PathLine>> PathFileLines(const std::string &File, std::string *Error) {
  tool::FileRead In = File == "-" ? tool::ReadStandardInput() : tool::ReadRegularFile(File);
  if (!In.Bytes) {
    *Error = "--path-file: " + In.Error;
    return std::nullopt;
  }
  const std::string Name = File == "-" ? "standard input" : File;
  const std::string All(In.Bytes->begin(), In.Bytes->end());
  std::vector<PathLine> Lines;
  std::size_t Number = 0;
  for (std::size_t At = 0; At < All.size(); ++Number) {
    std::size_t End = All.find('\n', At);
    if (End == std::string::npos)
      End = All.size();
    std::string Text = All.substr(At, End - At);
    if (!Text.empty() && Text.back() == '\r')
      Text.pop_back();
    if (Text.find_first_not_of(" \t\f\v") != std::string::npos)
      Lines.push_back({"--path-file " + Name + " line " + std::to_string(Number + 1), Text});
    At = End + 1;
  }
  // Without this, a file of blank lines would pass as an empty FilePathList.
  if (Lines.empty()) {
    *Error = "--path-file " + Name + ": no device path text in it";
    return std::nullopt;
  }
  return Lines;
}

} // namespace

std::optional<DevicePaths> FilePathListOf(const PathArgs &Paths, std::string *Error) {
  std::vector<PathLine> Lines;
  if (!Paths.File.empty()) {
    auto Read = PathFileLines(Paths.File, Error);
    if (!Read)
      return std::nullopt;
    Lines = std::move(*Read);
  }
  for (const std::string &Text : Paths.Texts)
    Lines.push_back({"--path " + Text, Text});
  DevicePaths List;
  for (const PathLine &Line : Lines) {
    FromTextResult R =
        TextToBytes(Line.Text, Scope::Path, Paths.Lenient ? Reading::Lenient : Reading::Strict);
    // One text that does not convert fails the whole list, rather than leaving a FilePathList with
    // a path missing.
    if (!R.Bytes) {
      *Error = Line.Where + ": " + R.Error;
      return std::nullopt;
    }
    List.push_back(std::move(*R.Bytes));
  }
  return List;
}

std::optional<std::vector<std::uint8_t>> BuildLoadOption(const LoadOptionArgs &Args,
                                                         std::string *Error) {
  // FilePathListOf already names the faulty argument, so it writes to Error directly. The optional
  // data converters give the bare reason, which waits in Why until the flag name is put before it.
  std::string Why;
  // A derived FilePathList wins over Paths and is passed on whole, as a single element of the
  // list.
  auto Paths = Args.FilePathList ? std::optional<DevicePaths>(DevicePaths{*Args.FilePathList})
                                 : FilePathListOf(Args.Paths, Error);
  if (!Paths)
    return std::nullopt;
  std::vector<std::uint8_t> Optional;
  // An empty string for either flag counts as not given and leaves the optional data empty; if
  // both are set, the hex is used.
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
  // Default arguments give an active entry of the boot category. A category other than "app"
  // counts as boot, so the check on --category is what catches a misspelt one.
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
