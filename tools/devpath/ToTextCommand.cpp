// SPDX-License-Identifier: MIT
// to-text and node-to-text: bytes (hex, or raw from a file) to text.
#include "tools/common/FileInput.h"
#include "tools/common/HexText.h"
#include "tools/common/TextCodec.h"
#include "tools/common/ToolMain.h"
#include "tools/devpath/Commands.h"
#include "tools/devpath/PathConversion.h"

#include <memory>

namespace devpath {

namespace {

struct ToTextState {
  bool DisplayOnly = false;
  bool Shortcuts = false;
  std::string File;
  std::string Hex;
};

// Takes the bytes from one source: raw from the file when --file is set, else hex from the
// argument or standard input. Faults in hex text get a prefix of their own, so they are not
// mistaken for faults in the path.
std::optional<std::vector<std::uint8_t>> ReadBytes(const CLI::App &Sub, const ToTextState &S,
                                                   std::string *Error) {
  if (!S.File.empty()) {
    // Asks the parser whether the argument was present rather than whether S.Hex is empty, so an
    // empty HEX beside --file is refused as well.
    if (Sub.count("hex")) {
      *Error = "give the bytes either as HEX or with --file, not both";
      return std::nullopt;
    }
    tool::FileRead R = tool::ReadRegularFile(S.File);
    // An empty file reads without error but holds no node, so it is turned into an error that
    // names the file.
    if (R.Bytes && R.Bytes->empty())
      R.Error = S.File + ": empty file";
    else if (R.Bytes)
      return std::move(R.Bytes);
    *Error = R.Error;
    return std::nullopt;
  }
  const auto Text = ArgumentOrStandardInput(Sub, "hex", S.Hex, Error);
  if (!Text)
    return std::nullopt;
  auto Bytes = tool::ParseHex(*Text, Error);
  if (!Bytes)
    *Error = "hex input: " + *Error;
  return Bytes;
}

// Reads, converts, then prints. A fault ends the command with its reason, while a missing end node
// is only a warning and the nodes that were read are still printed.
int Run(const CLI::App &Sub, const ToTextState &S, Scope What) {
  std::string Error;
  const auto Bytes = ReadBytes(Sub, S, &Error);
  if (!Bytes)
    return tool::Fail(Tool, Error);
  const ToTextResult R =
      BytesToText(Bytes->data(), Bytes->size(), What, S.DisplayOnly, S.Shortcuts);
  if (!R.Text)
    return tool::Fail(Tool, R.Fault);
  if (R.Warning)
    tool::Warn(Tool, *R.Warning);
  // Paths can hold control characters that would act on a terminal, so they are printed escaped.
  // Comparing with the unescaped text tells whether anything was changed and the warning is due.
  const std::string Shown = tool::EscapeControls(*R.Text);
  if (Shown != *R.Text)
    tool::Warn(Tool, "characters a terminal would act on are shown escaped (\\xNN, \\u{NNNN}), "
                     "so this text does not convert back to the same bytes");
  return tool::Finish(Tool, Shown + "\n", tool::ExitSuccess);
}

Command Add(CLI::App &App, const char *Name, const char *Help, Scope What) {
  // The options write into this object during parsing and the returned lambda reads it later; the
  // shared pointer spans both.
  auto S = std::make_shared<ToTextState>();
  CLI::App *Sub = App.add_subcommand(Name, Help);
  Sub->add_flag("--display-only", S->DisplayOnly, "shorter texts that leave out details");
  Sub->add_flag("--shortcuts", S->Shortcuts, "known vendor GUIDs under their own keyword");
  Sub->add_option("--file", S->File, "read raw bytes from this regular file");
  Sub->add_option("hex", S->Hex,
                  "the bytes in hex, white space allowed (default: hex on standard input)");
  // Sub is a plain pointer to a subcommand that App owns, so App has to outlive the returned
  // command. Run needs it to see whether HEX was given.
  return {Sub, [Sub, S, What] { return Run(*Sub, *S, What); }};
}

} // namespace

std::vector<Command> AddToTextCommands(CLI::App &App) {
  return {Add(App, "to-text", "device path bytes to text", Scope::Path),
          Add(App, "node-to-text", "one node's bytes to text", Scope::Node)};
}

} // namespace devpath
