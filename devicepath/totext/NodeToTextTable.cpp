// SPDX-License-Identifier: MIT
// The renderer table: one row per kind with its Length rule, its renderer
// and its text size, from the fixed layouts (TextLayouts) and the catalogue
// records (NodeKinds), and the generic names of the node types.
#include "base/IndexList.h"
#include "devicepath/DevicePathNodes.h"
#include "devicepath/NodeKinds.h"
#include "devicepath/totext/KindIndex.h"
#include "devicepath/totext/NodeFieldText.h"
#include "devicepath/totext/NodeRenderers.h"

namespace {

template <const FixedLayout *Layout>
VOID RenderFixed(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendLayoutFields<Layout>(Buffer, Node);
}

constexpr UINTN LayoutRows = ArrayLength(TextLayouts);
constexpr UINTN KindRows = LayoutRows + ArrayLength(NodeKinds);

struct Catalogue {
  NodeToTextEntry Rows[KindRows + 1]; // the last all zero
};

template <UINTN... I>
constexpr Catalogue BuildCatalogue(IndexList<I...>) {
  Catalogue Built = {
      {{TextLayouts[I]->Type, TextLayouts[I]->SubType, ExactLength(TextLayouts[I]->Size),
        RenderFixed<TextLayouts[I]>, FieldsTextSize}...}};
  for (UINTN J = 0; J < ArrayLength(NodeKinds); ++J) {
    const NodeKind &Kind = NodeKinds[J];
    Built.Rows[LayoutRows + J] = {Kind.Type, Kind.SubType, Kind.Length, Kind.Renderer, Kind.Size};
  }
  return Built;
}

constexpr Catalogue Kinds = BuildCatalogue(MakeIndexList<LayoutRows>());
constexpr KindIndex Renderers = KindIndex::Build(Kinds.Rows, KindRows);

// No kind appears twice, and the index reaches every row: each kind is the
// one row a lookup of its Type and SubType finds.
constexpr bool EveryRowReachedAndOnce() {
  for (UINTN I = 0; I < KindRows; ++I)
    for (UINTN J = I + 1; J < KindRows; ++J)
      if (Kinds.Rows[I].Type == Kinds.Rows[J].Type &&
          Kinds.Rows[I].SubType == Kinds.Rows[J].SubType)
        return false;
  return Renderers.Reaches(Kinds.Rows, KindRows);
}
static_assert(EveryRowReachedAndOnce(), "one row per kind, every row found by its kind");

// The end-of-path node ends the walk and has no row; every other kind
// without a row is rendered in the generic form.
constexpr bool EndOfPathHasNoRow() {
  for (UINTN I = 0; I < KindRows; ++I)
    if (Kinds.Rows[I].Type == END_DEVICE_PATH_TYPE &&
        Kinds.Rows[I].SubType == END_ENTIRE_DEVICE_PATH_SUBTYPE)
      return false;
  return true;
}
static_assert(EndOfPathHasNoRow());

} // namespace

extern const UINTN NodeToTextEntryCount = KindRows;
extern const NodeToTextEntry *const NodeToTextTable = Kinds.Rows;
extern const KindIndex NodeToTextIndex = Renderers;

namespace {

constexpr NodeTypeNameEntry TypeNames[] = {
    {HARDWARE_DEVICE_PATH, u"HardwarePath"}, {ACPI_DEVICE_PATH, u"AcpiPath"},
    {MESSAGING_DEVICE_PATH, u"Msg"},         {MEDIA_DEVICE_PATH, u"MediaPath"},
    {BBS_DEVICE_PATH, u"BbsPath"},           {0, nullptr},
};

// One name for each node type from hardware to BBS, in Type order.
constexpr bool OneNamePerType() {
  for (UINTN I = 0; I + 1 < ArrayLength(TypeNames); ++I)
    if (TypeNames[I].Type != HARDWARE_DEVICE_PATH + I)
      return false;
  return TypeNames[ArrayLength(TypeNames) - 2].Type == BBS_DEVICE_PATH;
}
static_assert(OneNamePerType(), "one generic name per node type");

} // namespace

extern const UINTN NodeTypeNameEntryCount = ArrayLength(TypeNames) - 1;
extern const NodeTypeNameEntry *const NodeTypeNameTable = TypeNames;
