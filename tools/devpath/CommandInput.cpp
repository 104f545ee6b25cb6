// SPDX-License-Identifier: MIT
#include "tools/common/FileInput.h"
#include "tools/devpath/Commands.h"

namespace devpath {

std::optional<std::string> ArgumentOrStandardInput(const CLI::App &Sub, const char *Argument,
                                                   const std::string &Value, std::string *Error,
                                                   Blank Input) {
  std::string Text = Value;
  // Asks whether the argument was given, not whether it is empty: an explicit "" is used as it
  // stands and standard input is not read.
  if (Sub.count(Argument) == 0) {
    tool::FileRead In = tool::ReadStandardInput();
    if (!In.Bytes) {
      *Error = In.Error;
      return std::nullopt;
    }
    // Tested before line breaks are removed. Input of a single newline passes here, becomes ""
    // below, and is then refused or kept according to Input.
    if (In.Bytes->empty()) {
      *Error = "no input on standard input";
      return std::nullopt;
    }
    Text.assign(In.Bytes->begin(), In.Bytes->end());
    // Removes every trailing break, so "abc\r\n\n" becomes "abc". An argument is not trimmed.
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r'))
      Text.pop_back();
  }
  if (Input == Blank::Refused && Text.find_first_not_of(" \t\r\n\f\v") == std::string::npos) {
    *Error = Sub.count(Argument) ? "empty " + std::string(Argument) + " argument"
                                 : "no input on standard input";
    return std::nullopt;
  }
  return Text;
}

} // namespace devpath
