// SPDX-License-Identifier: MIT
#include "tools/devpath/boot/VariableText.h"

#include "base/ByteOrder.h"
#include "tools/common/HexText.h"
#include "tools/common/TextCodec.h"
#include "tools/devpath/LoadOption.h"
#include "tools/devpath/boot/VariableNames.h"

#include <nsg/devpath.h>

namespace devpath {

namespace {

// Tries each kind's prefix with exactly four upper-case hex digits after it, so "BootOrder" and
// "BootNext" do not match and reach the later cases of DescribeVariable.
bool IsOptionVariable(const std::string &Name) {
  for (const OptionKind &Kind : OptionKinds)
    if (OptionNumber(Kind.Prefix, Name))
      return true;
  return false;
}

// The null check comes first because platform-recovery has no order variable, and comparing a
// string with a null pointer is undefined.
bool IsOrderVariable(const std::string &Name) {
  for (const OptionKind &Kind : OptionKinds)
    if (Kind.Order != nullptr && Name == Kind.Order)
      return true;
  return false;
}

std::string OptionText(const std::vector<std::uint8_t> &Data) {
  std::string Error;
  // A failed decode becomes the text itself, so DescribeVariable has a line to show for any data.
  auto Option = DecodeLoadOption(Data, &Error);
  if (!Option)
    return "(not a load option: " + Error + ")";
  // Appended piece by piece: "literal" + a temporary string trips GCC 12's
  // -Wrestrict at -O3.
  std::string Text = Option->Attributes & NSGDP_LOAD_OPTION_ACTIVE ? "* " : "  ";
  // Description and paths come from the variable's bytes, so control characters are escaped; the
  // tabs added here remain the only raw ones between fields.
  Text += tool::EscapeControls(Option->Description);
  for (const auto &Path : Option->Paths) {
    Text += '\t';
    Text += tool::EscapeControls(Path.Text);
  }
  if (!Option->OptionalData.empty())
    Text += "\t+" + std::to_string(Option->OptionalData.size()) + " bytes of optional data " +
            tool::ToHex(Option->OptionalData);
  return Text;
}

} // namespace

std::string DescribeVariable(const std::string &Variable, const std::vector<std::uint8_t> &Data) {
  if (IsOptionVariable(Variable))
    return OptionText(Data);
  bool Number = Variable == "BootNext" || Variable == "BootCurrent";
  if (Number || Variable == "Timeout") {
    // The size has to be checked before the read below, which takes two bytes whatever the vector
    // holds.
    if (Data.size() != 2) {
      std::string Text = "(";
      Text += std::to_string(Data.size());
      return Text + " bytes, not a 2-byte number)";
    }
    std::uint16_t Value = ReadUnaligned16(Data.data());
    // The same two bytes read differently by name: 16 is "0010" for BootNext and "16 seconds" for
    // Timeout.
    return Number ? NumberText(Value) : std::to_string(Value) + " seconds";
  }
  if (IsOrderVariable(Variable)) {
    std::string Text = NumbersText(DecodeNumbers(Data.data(), Data.size()));
    // DecodeNumbers drops an odd last byte, so it is mentioned here: 5 bytes show two numbers and
    // the note.
    return Data.size() % 2 ? Text + " (and an odd last byte)" : Text;
  }
  return tool::ToHex(Data);
}

} // namespace devpath
