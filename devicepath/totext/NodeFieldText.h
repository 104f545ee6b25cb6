// SPDX-License-Identifier: MIT
// Appends the text of a fixed layout: its format with each field of the
// node read at its offset, the shape of every plain fixed-layout renderer.
// Every layout's format is split when compiled (FormatPieces.h).
#pragma once

#include "devicepath/DevicePathNodes.h"
#include "devicepath/totext/FormatPieces.h"
#include "devicepath/totext/TextBuffer.h"

namespace layout_text {

// The width of the value in each format slot of Layout, for the split's
// bound: a number field's width, 1 for each byte of a bytes field, 0 for a
// 64-bit number or a GUID pointer.
struct LayoutSlotBytes {
  UINT8 Bytes[MaxLayoutSlots];
};

constexpr LayoutSlotBytes SlotBytesOf(const FixedLayout &Layout) {
  LayoutSlotBytes Slots = {};
  UINTN Slot = 0;
  for (UINTN I = 0; I < Layout.FieldCount; ++I) {
    const LayoutField &F = Layout.Fields[I];
    for (UINTN B = 0; B < FieldSlots(F) && Slot < MaxLayoutSlots; ++B)
      Slots.Bytes[Slot++] = F.Kind == FieldBytes    ? 1
                            : F.Kind <= FieldUint32 ? static_cast<UINT8>(FieldWidth(F))
                                                    : 0;
  }
  return Slots;
}

} // namespace layout_text

// The split of a layout's format.
constexpr FormatSplit LayoutSplit(const FixedLayout &Layout) {
  const layout_text::LayoutSlotBytes Slots = layout_text::SlotBytesOf(Layout);
  return SplitFormat(Layout.Format, Slots.Bytes, MaxLayoutSlots);
}

template <const FixedLayout *Layout>
inline constexpr FormatPieces LayoutPieces = PiecesOf<LayoutSplit(*Layout)>;

// Each field of Layout read from the node's Bytes into its format slots.
// Inline, so that on the host a layout known when compiled folds the loop
// into plain loads.
[[gnu::always_inline]] inline VOID ReadLayoutSlots(const FixedLayout &Layout, const UINT8 *Bytes,
                                                   UINT64 (&Slots)[MaxLayoutSlots]) {
  UINTN Slot = 0;
  for (UINTN Index = 0; Index < Layout.FieldCount && Index < MaxLayoutFields; ++Index) {
    const LayoutField &F = Layout.Fields[Index];
    const UINT8 *Field = Bytes + F.Offset;
    if (F.Kind == FieldBytes) {
      for (UINTN B = 0; B < F.Bytes && Slot < MaxLayoutSlots; ++B)
        Slots[Slot++] = Field[B];
      continue;
    }
    // A number of the field's width, or for a GUID its address ("%g").
    Slots[Slot++] = F.Kind == FieldUint8         ? *Field
                    : F.Kind == FieldUint16      ? ReadUnaligned16(Field)
                    : F.Kind == FieldUint32      ? ReadUnaligned32(Field)
                    : F.Kind == FieldUint64      ? ReadUnaligned64(Field)
                    : F.Kind == FieldBigEndian64 ? ReadBigEndian64(Field)
                                                 : FormatSlot(Field);
  }
}

// Appends Layout's text with Pieces, the split of its format.
VOID AppendNodeFields(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                      const FixedLayout &Layout, const FormatPieces &Pieces);

// The same for a layout known when compiled.
template <const FixedLayout *Layout>
VOID AppendLayoutFields(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node) {
  static_assert(LayoutSplit(*Layout).Split, "a layout's format is one the split takes");
#if defined(NSG_EFI_TARGET)
  // The image is built for size: one shared loop.
  AppendNodeFields(Buffer, Node, *Layout, LayoutPieces<Layout>);
#else
  UINT64 Slots[MaxLayoutSlots] = {};
  ReadLayoutSlots(*Layout, NodeBytes(Node), Slots);
  AppendPieces(Buffer, Layout->Format, LayoutPieces<Layout>, Slots);
#endif
}
