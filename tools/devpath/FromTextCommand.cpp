// SPDX-License-Identifier: MIT
// from-text and node-from-text: text to bytes (hex, or raw into a file).
#include "tools/common/FileOutput.h"
#include "tools/common/HexText.h"
#include "tools/common/ToolMain.h"
#include "tools/devpath/Commands.h"
#include "tools/devpath/PathConversion.h"

#include <memory>

namespace devpath {

namespace {

// Filled by CLI11 during parsing; an empty OutPath means hex on standard output.
struct FromTextState {
  std::string OutPath;
  std::string Text;
  bool Lenient = false;
};

// Serves both subcommands, with What choosing a whole path or one node. Blank::Kept hands even
// empty text to TextToBytes, which decides whether it converts.
int Run(const CLI::App &Sub, const FromTextState &S, Scope What) {
  std::string Error;
  const auto Utf8 = ArgumentOrStandardInput(Sub, "text", S.Text, &Error, Blank::Kept);
  if (!Utf8)
    return tool::Fail(Tool, Error);
  const FromTextResult R = TextToBytes(*Utf8, What, S.Lenient ? Reading::Lenient : Reading::Strict);
  if (!R.Bytes)
    return tool::Fail(Tool, R.Error);
  if (S.OutPath.empty())
    return tool::Finish(Tool, tool::ToHex(*R.Bytes) + "\n", tool::ExitSuccess);
  // A file gets the raw bytes, not hex, and nothing goes to standard output.
  if (!tool::WriteFileAtomically(S.OutPath, R.Bytes->data(), R.Bytes->size(), &Error))
    return tool::Fail(Tool, Error);
  return tool::ExitSuccess;
}

// Each call makes a state of its own, so the two subcommands do not share option values. The
// returned function keeps that state alive but holds Sub as a plain pointer owned by App, so it
// must run while App exists.
Command Add(CLI::App &App, const char *Name, const char *Help, Scope What) {
  auto S = std::make_shared<FromTextState>();
  CLI::App *Sub = App.add_subcommand(Name, Help);
  Sub->add_option("--out", S->OutPath,
                  "write the raw bytes to this file (replaced whole, or left as it was)");
  Sub->add_flag("--lenient", S->Lenient,
                "read the text as the libraries do: a parameter that does not convert gives "
                "its default instead of an error");
  Sub->add_option("text", S->Text, "the text, UTF-8 (default: standard input)");
  return {Sub, [Sub, S, What] { return Run(*Sub, *S, What); }};
}

} // namespace

std::vector<Command> AddFromTextCommands(CLI::App &App) {
  // Braced lists are evaluated left to right, so from-text is registered first.
  return {Add(App, "from-text", "device path text to bytes", Scope::Path),
          Add(App, "node-from-text", "one node's text to bytes", Scope::Node)};
}

} // namespace devpath
