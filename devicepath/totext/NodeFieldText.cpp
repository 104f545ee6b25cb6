// Field-driven append for the fixed-layout renderers.
#include "devicepath/totext/NodeFieldText.h"

VOID AppendNodeFields(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                      const NodeFieldText &Text) {
  const UINT8 *Bytes = NodeBytes(Node);
  UINT64 Slots[NodeFieldTextMaxFields] = {};
  for (UINTN Index = 0; Index < Text.FieldCount && Index < NodeFieldTextMaxFields; ++Index) {
    const UINT8 *Field = Bytes + Text.Fields[Index].Offset;
    switch (Text.Fields[Index].Kind) {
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
    case FieldGuid:
      Slots[Index] = FormatSlot(Field);
      break;
    }
  }
  const FormatArgList Args = {Slots, Text.FieldCount};
  AppendFormattedList(Buffer, Text.Format, &Args);
}
