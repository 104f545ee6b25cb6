// SPDX-License-Identifier: MIT
// make-load-option: EFI_LOAD_OPTION bytes from a description and device path
// texts, as hex on standard output or raw into a file.
#include "tools/common/FileOutput.h"
#include "tools/common/HexText.h"
#include "tools/common/ToolMain.h"
#include "tools/devpath/Commands.h"
#include "tools/devpath/LoadOptionInput.h"
#include "tools/devpath/boot/VariableNames.h"
#include "tools/varstore/EfivarfsStore.h"

#include <memory>

namespace devpath {

namespace {

// Builds a load option from the arguments and emits it as a hex line or, with --out, as raw bytes
// in a file. BuildLoadOption does the checking and encoding; Run adds the size warning, the
// attribute prefix if asked for, and the choice of output.
struct MakeLoadOptionState {
  LoadOptionArgs Option;
  std::string Out;
  bool WithAttributes = false;
};

int Run(const MakeLoadOptionState &S) {
  std::string Error;
  auto Data = BuildLoadOption(S.Option, &Error);
  if (!Data)
    return tool::Fail(Tool, Error);
  // The size is that of the option without the 4 prefix bytes, which are efivarfs framing and not
  // variable contents. The warning does not stop the command.
  if (const std::string W = LargeVariableWarning("the load option", Data->size()); !W.empty())
    tool::Warn(Tool, W);
  const std::vector<std::uint8_t> Bytes =
      S.WithAttributes ? varstore::PrefixedBytes({BootVariableAttributes, *Data}) : *Data;
  if (S.Out.empty())
    return tool::Finish(Tool, tool::ToHex(Bytes) + "\n", tool::ExitSuccess);
  if (!tool::WriteFileAtomically(S.Out, Bytes.data(), Bytes.size(), &Error))
    return tool::Fail(Tool, Error);
  return tool::ExitSuccess;
}

} // namespace

Command AddMakeLoadOptionCommand(CLI::App &App) {
  // Shared with the returned lambda because the options refer to its fields, which parsing fills
  // after this function has returned.
  auto S = std::make_shared<MakeLoadOptionState>();
  CLI::App *Sub = App.add_subcommand(
      "make-load-option", "EFI_LOAD_OPTION bytes from a description and device path texts");
  AddLoadOptionArgs(Sub, S->Option, "--description");
  Sub->add_option("--out", S->Out, "write the raw bytes to this file instead of hex");
  Sub->add_flag("--with-attributes", S->WithAttributes,
                "start with the 4 efivarfs attribute bytes (NV|BS|RT), ready to be an efivarfs "
                "file");
  return {Sub, [S] { return Run(*S); }};
}

} // namespace devpath
