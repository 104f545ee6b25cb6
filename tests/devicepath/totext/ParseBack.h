// SPDX-License-Identifier: MIT
// A rendered "Keyword(Parameters)" text parsed back to node bytes through the
// keyword table, for the render-then-parse round trips.
#pragma once

#include "devicepath/fromtext/NodeParsers.h"
#include "platform/ServiceTables.h"
#include "tests/devicepath/totext/NodeBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nodetest {

inline NodeParser FindParser(const std::u16string &Keyword) {
  for (const NodeFromTextEntry *Entry = NodeFromTextTable; Entry->Keyword != nullptr; ++Entry)
    if (Keyword == Entry->Keyword)
      return Entry->Parser;
  return nullptr;
}

// The bytes of the node the keyword's parser makes from the parameters;
// empty, with a failure recorded, when the text is not a keyword text, the
// keyword has no parser or the parser gives no node.
inline Bytes ParseNodeText(const std::string &Text) {
  const std::size_t Open = Text.find('(');
  if (Open == std::string::npos || Text.back() != ')') {
    ADD_FAILURE() << "not a keyword text: " << Text;
    return {};
  }
  const NodeParser Parser = FindParser(std::u16string(Text.begin(), Text.begin() + Open));
  if (Parser == nullptr) {
    ADD_FAILURE() << "no parser for " << Text.substr(0, Open);
    return {};
  }
  std::vector<CHAR16> Parameters(Text.begin() + Open + 1, Text.end() - 1);
  Parameters.push_back(0);
  EFI_DEVICE_PATH_PROTOCOL *Parsed = Parser(Parameters.data());
  if (Parsed == nullptr) {
    ADD_FAILURE() << "parser returned no node for " << Text;
    return {};
  }
  Bytes Out(NodeBytes(Parsed), NodeBytes(Parsed) + NodeLength(Parsed));
  gBS->FreePool(Parsed);
  return Out;
}

} // namespace nodetest
