// SPDX-License-Identifier: MIT
// Field-driven append for the fixed-layout renderers.
#include "devicepath/totext/NodeFieldText.h"

VOID AppendNodeFields(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                      const FixedLayout &Layout, const FormatPieces &Pieces) {
  const UINT8 *Bytes = NodeBytes(Node);
  UINT64 Slots[MaxLayoutSlots] = {};
  UINTN Slot = 0;
  for (UINTN Index = 0; Index < Layout.FieldCount && Index < MaxLayoutFields; ++Index) {
    const LayoutField &F = Layout.Fields[Index];
    const UINT8 *Field = Bytes + F.Offset;
    switch (F.Kind) {
    case FieldUint8:
      Slots[Slot++] = *Field;
      break;
    case FieldUint16:
      Slots[Slot++] = ReadUnaligned16(Field);
      break;
    case FieldUint32:
      Slots[Slot++] = ReadUnaligned32(Field);
      break;
    case FieldUint64:
      Slots[Slot++] = ReadUnaligned64(Field);
      break;
    case FieldBigEndian64:
      Slots[Slot++] = ReadBigEndian64(Field);
      break;
    case FieldGuid:
      Slots[Slot++] = FormatSlot(Field);
      break;
    case FieldBytes:
      for (UINTN B = 0; B < F.Bytes && Slot < MaxLayoutSlots; ++B)
        Slots[Slot++] = Field[B];
      break;
    }
  }
  AppendPieces(Buffer, Layout.Format, Pieces, Slots);
}
