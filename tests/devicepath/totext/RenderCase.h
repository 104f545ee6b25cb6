// SPDX-License-Identifier: MIT
// One renderer case: node bytes and flags to the exact text, rendered through
// the dispatch table entry of the node's Type and SubType.
#pragma once

#include "devicepath/totext/NodeRenderers.h"
#include "platform/ServiceTables.h"
#include "tests/devicepath/totext/NodeBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace nodetest {

struct RenderCase {
  const char *Name;
  Bytes Node;
  bool DisplayOnly;
  bool AllowShortcuts;
  std::string Expected;
};

inline NodeRenderer FindRenderer(UINT8 Type, UINT8 SubType) {
  for (const NodeToTextEntry *Entry = NodeToTextTable; Entry->Renderer != nullptr; ++Entry)
    if (Entry->Type == Type && Entry->SubType == SubType)
      return Entry->Renderer;
  return nullptr;
}

// Runs Renderer on a fresh buffer holding the node at an odd address; checks
// the buffer invariants and that the node is unchanged, frees the text and
// returns it.
inline std::string RenderWith(NodeRenderer Renderer, const Bytes &Node, bool DisplayOnly,
                              bool AllowShortcuts) {
  // The file path text goes to the format engine as a CHAR16 string, which
  // it reads in whole 16-bit units: keep that node at an even address.
  const bool WideText = Node[0] == MEDIA_DEVICE_PATH && Node[1] == MEDIA_FILEPATH_DP;
  PlacedNode Placed(Node, WideText ? 2 : 1);
  TextBuffer Buffer = {nullptr, 0, 0, 0};
  Renderer(&Buffer, Placed.Get(), DisplayOnly, AllowShortcuts);
  EXPECT_EQ(Placed.Contents(), Node) << "the renderer changed its node";
  EXPECT_FALSE(Buffer.Lost) << "nothing was refused, yet the text counts as lacking a piece";
  if (Buffer.Str == nullptr) {
    EXPECT_EQ(Buffer.Count, 0u);
    EXPECT_EQ(Buffer.Capacity, 0u);
    return std::string();
  }
  EXPECT_GE(Buffer.Capacity, 2 * (Buffer.Count + 1));
  EXPECT_EQ(Buffer.Str[Buffer.Count], u'\0');
  std::string Text = Narrow(std::u16string_view(Buffer.Str, Buffer.Count));
  EXPECT_EQ(Text.find("\\u0000"), std::string::npos) << "NUL inside the counted text";
  gBS->FreePool(Buffer.Str);
  return Text;
}

inline void CheckRenderCases(const RenderCase *Cases, std::size_t Count) {
  for (std::size_t I = 0; I < Count; ++I) {
    const RenderCase &Case = Cases[I];
    SCOPED_TRACE(Case.Name);
    const NodeRenderer Renderer = FindRenderer(Case.Node[0], Case.Node[1]);
    ASSERT_NE(Renderer, nullptr) << "no table entry for the node";
    EXPECT_EQ(RenderWith(Renderer, Case.Node, Case.DisplayOnly, Case.AllowShortcuts),
              Case.Expected);
  }
}

template <std::size_t N>
void CheckRenderCases(const RenderCase (&Cases)[N]) {
  CheckRenderCases(Cases, N);
}

} // namespace nodetest
