// SPDX-License-Identifier: MIT
#include "tools/devpath/LoadOptionOutput.h"

#include "tools/common/HexText.h"
#include "tools/common/TextCodec.h"
#include "tools/devpath/OptionalDataText.h"

#include <cstdio>

namespace devpath {

// Renders one decoded option as a labelled block, a single line, a line for its optional data, or
// JSON. The text forms escape strings that may hold control characters, while the JSON form stores
// them raw and leaves escaping to the JSON library. OptionalDataLine and LoadOptionJson both
// classify the data with ViewOptionalData, so they agree on what counts as text.
std::string LoadOptionText(const LoadOption &Option) {
  char Attributes[16];
  std::snprintf(Attributes, sizeof(Attributes), "0x%08X", Option.Attributes);
  std::string Names;
  for (const auto &Name : Option.AttributeNames)
    Names += (Names.empty() ? "" : ", ") + Name;
  std::string Out = "Attributes:    " + std::string(Attributes) + " (" + Names + ")\n";
  Out += "Description:   " + tool::EscapeControls(Option.Description) + "\n";
  for (const auto &P : Option.Paths)
    Out += "Device path:   " + tool::EscapeControls(P.Text) + "\n";
  Out += "Optional data: " + tool::ToHex(Option.OptionalData) + "\n";
  return Out;
}

std::string LoadOptionLine(const LoadOption &Option) {
  // A tab cannot occur in an escaped path text, so it parts the paths
  // unambiguously (a space can be in a file name).
  std::string Line = tool::EscapeControls(Option.Description);
  for (const auto &Path : Option.Paths) {
    Line += '\t'; // in steps: "literal" + temporary trips GCC 12's -Wrestrict at -O3
    Line += tool::EscapeControls(Path.Text);
  }
  return Line;
}

std::string OptionalDataLine(const LoadOption &Option) {
  const OptionalDataView View = ViewOptionalData(Option.OptionalData);
  const std::string Size = std::to_string(Option.OptionalData.size()) + " bytes";
  switch (View.Is) {
  case OptionalDataView::Encoding::None:
    return "";
  case OptionalDataView::Encoding::Ucs2:
    return "UCS-2 \"" + tool::EscapeControls(View.Text) + "\"";
  case OptionalDataView::Encoding::Ascii:
    return "ASCII \"" + tool::EscapeControls(View.Text) + "\"";
  case OptionalDataView::Encoding::Binary:
    break;
  }
  std::string Line = Size + " " + tool::ToHex(Option.OptionalData);
  // The strings need no escaping, since ViewOptionalData collects printable ASCII only. Two of
  // them end the line as ; strings "ABCD", "EFGH" and with none it stops after the hex.
  for (std::size_t I = 0; I < View.Strings.size(); ++I)
    Line += (I ? ", \"" : "; strings \"") + View.Strings[I] + "\"";
  return Line;
}

nlohmann::json LoadOptionJson(const LoadOption &Option) {
  nlohmann::json J;
  J["attributes"] = Option.Attributes;
  J["attribute_names"] = Option.AttributeNames;
  J["description"] = Option.Description;
  // Repeats the first path as a plain string beside the full device_paths array. Without paths it
  // is an empty string, not a missing key.
  J["device_path"] = Option.Paths.empty() ? "" : Option.Paths[0].Text;
  nlohmann::json Paths = nlohmann::json::array();
  for (const auto &Path : Option.Paths)
    Paths.push_back(Path.Text);
  J["device_paths"] = Paths;
  J["device_path_hex"] = tool::ToHex(Option.FilePathList);
  J["optional_data_hex"] = tool::ToHex(Option.OptionalData);
  const OptionalDataView View = ViewOptionalData(Option.OptionalData);
  J["optional_data_encoding"] = EncodingName(View.Is);
  // The encoding decides which key follows: text for ucs2 and ascii, an array of strings (possibly
  // empty) for binary, neither for none. A script should therefore look at optional_data_encoding
  // first.
  if (View.Is == OptionalDataView::Encoding::Ucs2 || View.Is == OptionalDataView::Encoding::Ascii)
    J["optional_data_text"] = View.Text;
  if (View.Is == OptionalDataView::Encoding::Binary)
    J["optional_data_strings"] = View.Strings;
  return J;
}

} // namespace devpath
