// SPDX-License-Identifier: MIT
// The parser of variable keys as gate-run's options write them: NAME or
// NAME:GUID.
#include "tools/common/GuidText.h"
#include "tools/common/TextCodec.h"
#include "tools/gate-run/VariableStore.h"

namespace gaterun {

// Splits the text at its last colon, so a name may hold colons itself, and converts the name to
// UCS-2. With a GUID the key is built from the text; without one the name must match an entry of
// GateVariables exactly. Every refusal is thrown as InputError.
VariableKey ParseKey(const std::string &Text) {
  const std::size_t Colon = Text.rfind(':');
  const std::string Name = Colon == std::string::npos ? Text : Text.substr(0, Colon);
  if (Name.empty())
    throw InputError("empty variable name in \"" + Text + "\"");
  std::string Error;
  const auto Wide = tool::Utf8ToUcs2(Name, &Error);
  if (!Wide)
    throw InputError("variable name \"" + Name + "\": " + Error);
  if (Colon != std::string::npos) {
    const std::string GuidPart = Text.substr(Colon + 1);
    const auto Guid = tool::ParseGuid(GuidPart);
    if (!Guid)
      throw InputError("bad GUID \"" + GuidPart + "\": expected 8-4-4-4-12 hex digits");
    // The first field stays null even if the key equals a known one.
    return {nullptr, *Wide, *Guid};
  }
  for (const VariableKey &Known : GateVariables())
    if (Known.Name == *Wide)
      return Known;
  throw InputError("variable \"" + Name + "\" has no known vendor GUID: write it as NAME:GUID");
}

} // namespace gaterun
