#include "tools/devpath/LoadOptionOutput.h"

#include "tools/common/HexText.h"
#include "tools/common/TextCodec.h"

#include <cstdio>

namespace devpath {

std::string Hex16(std::uint16_t N) {
  char Text[8];
  std::snprintf(Text, sizeof(Text), "%04X", N);
  return Text;
}

std::string LoadOptionText(const LoadOption &Option) {
  char Attributes[16];
  std::snprintf(Attributes, sizeof(Attributes), "0x%08X", Option.Attributes);
  std::string Names;
  for (const auto &Name : Option.AttributeNames)
    Names += (Names.empty() ? "" : ", ") + Name;
  std::string Out = "Attributes:    " + std::string(Attributes) + " (" + Names + ")\n";
  Out += "Description:   " + tool::EscapeControls(Option.Description) + "\n";
  for (const auto &P : Option.Paths)
    Out += "Device path:   " + tool::EscapeControls(P.Text) +
           (P.MissingEnd ? "  (no end node)" : "") + "\n";
  Out += "Optional data: " + tool::ToHex(Option.OptionalData) + "\n";
  return Out;
}

std::string LoadOptionLine(const LoadOption &Option) {
  std::string Paths;
  // Appended in steps: "literal" + temporary trips GCC 12's -Wrestrict at -O3.
  for (std::size_t I = 0; I < Option.Paths.size(); ++I) {
    if (I != 0)
      Paths += ' ';
    Paths += tool::EscapeControls(Option.Paths[I].Text);
  }
  return tool::EscapeControls(Option.Description) + "\t" + Paths;
}

nlohmann::json LoadOptionJson(const LoadOption &Option) {
  nlohmann::json J;
  J["attributes"] = Option.Attributes;
  J["attribute_names"] = Option.AttributeNames;
  J["description"] = Option.Description;
  J["device_path"] = Option.Paths.empty() ? "" : Option.Paths[0].Text;
  nlohmann::json Paths = nlohmann::json::array();
  for (const auto &Path : Option.Paths)
    Paths.push_back(Path.Text);
  J["device_paths"] = Paths;
  J["device_path_hex"] = tool::ToHex(Option.FilePathList);
  J["optional_data_hex"] = tool::ToHex(Option.OptionalData);
  return J;
}

} // namespace devpath
