// SPDX-License-Identifier: MIT
// The dispatch table: every kind once and found by its lookup, the vendor
// renderer in its three places, and the generic type names.
#include "devicepath/totext/NodeRenderers.h"

#include "devicepath/DevicePathNodes.h"
#include "tests/corpus/PathCorpus.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

struct Kind {
  UINT8 Type;
  UINT8 SubType;
};

bool IsVendorKind(const Kind &K) {
  return (K.Type == 0x01 && K.SubType == 0x04) || (K.Type == 0x03 && K.SubType == 0x0A) ||
         (K.Type == 0x04 && K.SubType == 0x03);
}

// The rows are exactly the kinds of the corpus templates and the end of an
// instance, each found by its own lookup, each with a renderer of its own
// but for the three vendor kinds, which share one.
TEST(NodeToTextTableTest, EveryKindOnceWithItsRenderer) {
  std::set<std::pair<int, int>> ExpectedKinds = {
      {END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE}};
  for (const corpus::NodeTemplate &T : corpus::NodeTemplates())
    ExpectedKinds.insert({T.Type, T.SubType});
  std::set<std::pair<int, int>> Held;
  std::set<NodeRenderer> Renderers;
  UINTN I = 0;
  for (; I < NodeToTextEntryCount && NodeToTextTable[I].Renderer != nullptr; ++I) {
    const NodeToTextEntry &Entry = NodeToTextTable[I];
    SCOPED_TRACE(std::to_string(Entry.Type) + "/" + std::to_string(Entry.SubType));
    EXPECT_TRUE(Held.insert({Entry.Type, Entry.SubType}).second) << "kind held twice";
    EXPECT_EQ(FindNodeKind(Entry.Type, Entry.SubType), &Entry);
    if (IsVendorKind({Entry.Type, Entry.SubType})) {
      EXPECT_EQ(Entry.Renderer, &RenderVendorNode);
    } else {
      EXPECT_TRUE(Renderers.insert(Entry.Renderer).second) << "renderer shared with another kind";
    }
  }
  EXPECT_EQ(Held, ExpectedKinds);
  ASSERT_EQ(I, NodeToTextEntryCount);
  EXPECT_EQ(NodeToTextTable[NodeToTextEntryCount].Renderer, nullptr);
  EXPECT_EQ(Renderers.count(&RenderVendorNode), 0u);
}

// A kind without a row has no renderer, whatever its neighbours.
TEST(NodeToTextTableTest, KindsWithoutARowFindNothing) {
  const Kind Absent[] = {{0x00, 0x01}, {0x01, 0x00}, {0x01, 0x07}, {0x02, 0x04}, {0x03, 0x00},
                         {0x03, 0x07}, {0x03, 0x08}, {0x03, 0x20}, {0x04, 0x0A}, {0x05, 0x02},
                         {0x06, 0x01}, {0x7F, 0xFF}, {0xFF, 0x01}};
  for (const Kind &K : Absent) {
    SCOPED_TRACE(std::to_string(K.Type) + "/" + std::to_string(K.SubType));
    EXPECT_EQ(FindNodeKind(K.Type, K.SubType), nullptr);
  }
}

TEST(NodeToTextTableTest, EndOfPathHasNoEntry) {
  for (const NodeToTextEntry *Entry = NodeToTextTable; Entry->Renderer != nullptr; ++Entry)
    EXPECT_FALSE(Entry->Type == END_DEVICE_PATH_TYPE &&
                 Entry->SubType == END_ENTIRE_DEVICE_PATH_SUBTYPE);
}

TEST(NodeToTextTableTest, GenericTypeNames) {
  const std::pair<UINT8, std::u16string> Names[] = {
      {1, u"HardwarePath"}, {2, u"AcpiPath"}, {3, u"Msg"}, {4, u"MediaPath"}, {5, u"BbsPath"}};
  for (UINTN I = 0; I < NodeTypeNameEntryCount; ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(NodeTypeNameTable[I].Type, Names[I].first);
    ASSERT_NE(NodeTypeNameTable[I].Name, nullptr);
    EXPECT_TRUE(NodeTypeNameTable[I].Name == Names[I].second);
  }
  EXPECT_EQ(NodeTypeNameTable[NodeTypeNameEntryCount].Name, nullptr);
}

} // namespace
