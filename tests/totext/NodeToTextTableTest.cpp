// The dispatch table: its kinds in their fixed order, the vendor renderer in
// its three places, and the generic type names.
#include "devicepath/totext/NodeRenderers.h"

#include "devicepath/DevicePathNodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

// Compares the whole dispatch table, entry by entry, with a hand-written list of type and subtype
// pairs in the same order. The list also tells the first test which entries may share the vendor
// renderer; the other renderers must each appear once. Two smaller tests check that no entry
// exists for the end of the entire path and that the generic type names are as listed. Both tables
// must finish with a null entry right after their counted ones.
struct Kind {
  UINT8 Type;
  UINT8 SubType;
};

// Hardware, ACPI, then messaging in its own grouping, media, BBS, end.
constexpr Kind Expected[] = {
    {0x01, 0x01}, {0x01, 0x02}, {0x01, 0x03}, {0x01, 0x04}, {0x01, 0x05}, {0x01, 0x06},
    {0x02, 0x01}, {0x02, 0x02}, {0x02, 0x03}, {0x03, 0x01}, {0x03, 0x02}, {0x03, 0x03},
    {0x03, 0x15}, {0x03, 0x16}, {0x03, 0x17}, {0x03, 0x19}, {0x03, 0x1A}, {0x03, 0x1D},
    {0x03, 0x04}, {0x03, 0x05}, {0x03, 0x10}, {0x03, 0x11}, {0x03, 0x0F}, {0x03, 0x12},
    {0x03, 0x06}, {0x03, 0x0B}, {0x03, 0x0C}, {0x03, 0x0D}, {0x03, 0x09}, {0x03, 0x0E},
    {0x03, 0x0A}, {0x03, 0x13}, {0x03, 0x14}, {0x03, 0x1F}, {0x03, 0x18}, {0x03, 0x1B},
    {0x03, 0x1C}, {0x03, 0x1E}, {0x04, 0x01}, {0x04, 0x02}, {0x04, 0x03}, {0x04, 0x05},
    {0x04, 0x04}, {0x04, 0x07}, {0x04, 0x06}, {0x04, 0x08}, {0x04, 0x09}, {0x05, 0x01},
    {0x7F, 0x01},
};
// The loop below indexes Expected with the table's count, so a new table entry has to be added to
// the list as well before this compiles.
static_assert(sizeof(Expected) / sizeof(Expected[0]) == NodeToTextEntryCount);

// The vendor subtype differs by type: 4 for hardware, 0x0A for messaging, 3 for media.
bool IsVendorKind(const Kind &K) {
  return (K.Type == 0x01 && K.SubType == 0x04) || (K.Type == 0x03 && K.SubType == 0x0A) ||
         (K.Type == 0x04 && K.SubType == 0x03);
}

TEST(NodeToTextTableTest, KindsInOrderEachWithItsRenderer) {
  std::set<NodeRenderer> Renderers;
  for (UINTN I = 0; I < NodeToTextEntryCount; ++I) {
    SCOPED_TRACE("entry " + std::to_string(I));
    const NodeToTextEntry &Entry = NodeToTextTable[I];
    EXPECT_EQ(Entry.Type, Expected[I].Type);
    EXPECT_EQ(Entry.SubType, Expected[I].SubType);
    ASSERT_NE(Entry.Renderer, nullptr);
    if (IsVendorKind(Expected[I])) {
      EXPECT_EQ(Entry.Renderer, &RenderVendorNode);
    } else {
      // An insert that fails means an earlier kind already uses this renderer.
      EXPECT_TRUE(Renderers.insert(Entry.Renderer).second) << "renderer shared with another kind";
    }
  }
  EXPECT_EQ(NodeToTextTable[NodeToTextEntryCount].Renderer, nullptr);
  // Vendor kinds are not put in the set, so finding their renderer here means another kind uses
  // it. One such misuse would pass the insert check above.
  EXPECT_EQ(Renderers.count(&RenderVendorNode), 0u);
}

TEST(NodeToTextTableTest, EndOfPathHasNoEntry) {
  // Walks to the null renderer instead of using the count. Only the pair of type and subtype is
  // barred: the table does hold another subtype of the end type, 0x7F/0x01.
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
    // Fatal, because the comparison below reads the name's characters and must not be given a null
    // pointer.
    ASSERT_NE(NodeTypeNameTable[I].Name, nullptr);
    EXPECT_TRUE(NodeTypeNameTable[I].Name == Names[I].second);
  }
  EXPECT_EQ(NodeTypeNameTable[NodeTypeNameEntryCount].Name, nullptr);
}

} // namespace
