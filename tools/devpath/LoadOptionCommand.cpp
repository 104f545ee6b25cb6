// SPDX-License-Identifier: MIT
// load-option: one EFI_LOAD_OPTION from a file, or a variable of an efivarfs
// directory, decoded.
#include "tools/common/FileInput.h"
#include "tools/common/JsonText.h"
#include "tools/common/ToolMain.h"
#include "tools/devpath/Commands.h"
#include "tools/devpath/LoadOptionOutput.h"
#include "tools/varstore/EfivarfsStore.h"

#include <memory>

namespace devpath {

namespace {

// Registers the subcommand and, once the command line is parsed, runs it over this state. The path
// is resolved first, then the bytes are read with or without a 4-byte attribute prefix, decoded,
// and printed as text or JSON. A step that fails ends the run with its reason, so a malformed
// option yields no partial output.
struct LoadOptionState {
  std::string Path;
  std::string Efivarfs;
  bool WithAttributes = false;
  bool Json = false;
};

std::string BaseName(const std::string &Path) {
  const std::size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// With --efivarfs, PATH names a variable there: Boot0001 stands for
// Boot0001-<EFI global variable GUID>.
std::string FilePath(const LoadOptionState &S) {
  // A PATH that already parses as Name-GUID is kept as given, so a variable under another GUID can
  // be named too.
  if (S.Efivarfs.empty())
    return S.Path;
  const std::string Name = varstore::ParseEfivarfsName(S.Path)
                               ? S.Path
                               : varstore::EfivarfsFileName(varstore::GlobalName(S.Path));
  return S.Efivarfs + "/" + Name;
}

int Run(const LoadOptionState &S) {
  const std::string Path = FilePath(S);
  // Files on an efivarfs mount always carry the attribute prefix.
  const bool Prefixed = S.WithAttributes || !S.Efivarfs.empty() || varstore::IsOnEfivarfs(Path);
  std::vector<std::uint8_t> Data;
  // The decoder expects the option's own Attributes at byte 0, so the prefix has to come off here.
  // Left in place, it would be taken for them and shift each later field by 4 bytes.
  if (Prefixed) {
    varstore::Variable V;
    varstore::StoreError Why;
    if (!varstore::ReadPrefixedFile(Path, &V, &Why))
      return tool::Fail(Tool, Why.Text);
    Data = std::move(V.Data);
  } else {
    tool::FileRead R = tool::ReadRegularFile(Path);
    if (!R.Bytes)
      return tool::Fail(Tool, R.Error);
    Data = std::move(*R.Bytes);
  }
  std::string Error;
  const auto Option = DecodeLoadOption(Data, &Error);
  if (!Option) {
    std::string Hint;
    // Given only when the bytes were read unprefixed although the file name has the Name-GUID
    // form, as with a copy taken off an efivarfs mount.
    if (!Prefixed && varstore::ParseEfivarfsName(BaseName(Path)))
      Hint = " (the name is that of an efivarfs file: if it starts with 4 attribute bytes, "
             "give --with-attributes)";
    return tool::Fail(Tool, Path + ": " + Error + Hint);
  }
  return tool::Finish(Tool,
                      S.Json ? tool::JsonText(LoadOptionJson(*Option)) : LoadOptionText(*Option),
                      tool::ExitSuccess);
}

} // namespace

Command AddLoadOptionCommand(CLI::App &App) {
  // The options write into S and the returned lambda holds its own pointer to it, so the state
  // outlives this function through parsing and the run.
  auto S = std::make_shared<LoadOptionState>();
  CLI::App *Sub = App.add_subcommand("load-option", "decode an EFI_LOAD_OPTION");
  Sub->add_flag("--with-attributes", S->WithAttributes,
                "the file starts with 4 attribute bytes, as efivarfs files do (automatic for "
                "files on an efivarfs mount)");
  Sub->add_option("--efivarfs", S->Efivarfs,
                  "PATH names a variable of this efivarfs directory (Boot0001, or Name-GUID)");
  Sub->add_flag("--json", S->Json, "one JSON object");
  Sub->add_option("path", S->Path, "file holding the load option")->required();
  return {Sub, [S] { return Run(*S); }};
}

} // namespace devpath
