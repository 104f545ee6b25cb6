// SPDX-License-Identifier: MIT
// Field-driven append for the fixed-layout renderers.
#include "devicepath/totext/NodeFieldText.h"

VOID AppendNodeFields(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                      const FixedLayout &Layout) {
  const UINT8 *Bytes = NodeBytes(Node);
  UINT64 Slots[MaxLayoutFields] = {};
  for (UINTN Index = 0; Index < Layout.FieldCount && Index < MaxLayoutFields; ++Index) {
    const UINT8 *Field = Bytes + Layout.Fields[Index].Offset;
    switch (Layout.Fields[Index].Kind) {
    case FieldUint8:
      Slots[Index] = *Field;
      break;
    case FieldUint16:
      Slots[Index] = ReadUnaligned16(Field);
      break;
    case FieldUint32:
      Slots[Index] = ReadUnaligned32(Field);
      break;
    case FieldUint64:
      Slots[Index] = ReadUnaligned64(Field);
      break;
    case FieldBigEndian64:
      Slots[Index] = ReadBigEndian64(Field);
      break;
    case FieldGuid:
      Slots[Index] = FormatSlot(Field);
      break;
    }
  }
  const FormatArgList Args = {Slots, Layout.FieldCount};
  AppendConstantFormatList(Buffer, Layout.Format, &Args);
}
