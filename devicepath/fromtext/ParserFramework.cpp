// Node allocation, parameter splitting, number reading, the generic-node
// parser and the fixed-layout parser shared by the keyword parsers.
#include "devicepath/fromtext/ParserFramework.h"

#include "base/AddressText.h"
#include "base/Memory.h"
#include "base/NumericText.h"
#include "base/Pool.h"

EFI_DEVICE_PATH_PROTOCOL *CreateNode(UINT8 Type, UINT8 SubType, UINT16 Length) {
  if (Length < NodeHeaderSize)
    return nullptr;
  auto *Node = static_cast<EFI_DEVICE_PATH_PROTOCOL *>(PoolAllocate(Length));
  if (Node == nullptr)
    return nullptr;
  ZeroBytes(Node, Length);
  Node->Type = Type;
  Node->SubType = SubType;
  SetNodeLength(Node, Length);
  return Node;
}

CHAR16 *NextParam(CHAR16 **Cursor) {
  CHAR16 *Param = *Cursor;
  CHAR16 *Scan = Param;
  while (*Scan != 0 && *Scan != u',')
    ++Scan;
  if (*Scan == u',') {
    *Scan = 0;
    *Cursor = Scan + 1;
  } else {
    *Cursor = Scan;
  }
  return Param;
}

namespace {

// The base decision of the number readers: after spaces (not tabs) and
// zeros, an "x" or "X" selects hexadecimal.
bool IsHexadecimalText(const CHAR16 *Text) {
  while (*Text == u' ')
    ++Text;
  while (*Text == u'0')
    ++Text;
  return *Text == u'x' || *Text == u'X';
}

} // namespace

UINTN TextToUintn(const CHAR16 *Text) {
  // A refused text (longer than StringLengthLimit) leaves Value at 0.
  UINTN Value = 0;
  if (IsHexadecimalText(Text))
    HexTextToUintn(Text, nullptr, &Value);
  else
    DecimalTextToUintn(Text, nullptr, &Value);
  return Value;
}

VOID TextToUint64(const CHAR16 *Text, UINT64 *Value) {
  if (IsHexadecimalText(Text)) {
    *Value = HexTextToUint64(Text);
    return;
  }
  UINTN Decimal = 0;
  DecimalTextToUintn(Text, nullptr, &Decimal);
  *Value = Decimal;
}

BOOLEAN ParamEquals(const CHAR16 *Param, const CHAR16 *Word) {
  while (*Word != 0) {
    if (*Param != *Word)
      return 0;
    ++Param;
    ++Word;
  }
  return *Param == 0;
}

UINTN ParamLength(const CHAR16 *Param) {
  return WideStrLenBounded(Param, MaxParamLength);
}

VOID StoreNarrowText(UINT8 *Destination, const CHAR16 *Text, UINTN Count) {
  for (UINTN Index = 0; Index < Count; ++Index)
    Destination[Index] = static_cast<UINT8>(Text[Index]);
}

VOID StoreGuidText(UINT8 *Field, const CHAR16 *Text) {
  EFI_GUID Guid;
  if (TextToGuid(Text, &Guid) == EFI_SUCCESS)
    WriteGuid(Field, Guid);
}

EFI_DEVICE_PATH_PROTOCOL *ParseGenericNode(UINT8 Type, CHAR16 *Text) {
  CHAR16 *Cursor = Text;
  const CHAR16 *SubTypeText = NextParam(&Cursor);
  const CHAR16 *DataText = NextParam(&Cursor);
  const UINTN DataBytes = ParamLength(DataText) / 2;

  EFI_DEVICE_PATH_PROTOCOL *Node = CreateNode(Type, static_cast<UINT8>(TextToUintn(SubTypeText)),
                                              VariableNodeLength(NodeHeaderSize, DataBytes));
  if (Node == nullptr)
    return nullptr;
  if (DataBytes != 0)
    HexTextToBytes(DataText, 2 * DataBytes, NodeBytes(Node) + GenericNode::Data, DataBytes);
  return Node;
}

namespace {

VOID StoreNumber(UINT8 *Field, UINT8 Width, UINT64 Value) {
  switch (Width) {
  case 1:
    *Field = static_cast<UINT8>(Value);
    break;
  case 2:
    WriteUnaligned16(Field, static_cast<UINT16>(Value));
    break;
  case 4:
    WriteUnaligned32(Field, static_cast<UINT32>(Value));
    break;
  default:
    WriteUnaligned64(Field, Value);
    break;
  }
}

VOID StoreField(UINT8 *Field, const FieldRule &Rule, const CHAR16 *Param) {
  UINT64 Value = 0;
  switch (Rule.Conversion) {
  case FieldConversion::Number:
    StoreNumber(Field, Rule.Width, TextToUintn(Param));
    break;
  case FieldConversion::Number64:
    TextToUint64(Param, &Value);
    StoreNumber(Field, Rule.Width, Value);
    break;
  case FieldConversion::Hex64:
    StoreNumber(Field, Rule.Width, HexTextToUint64(Param));
    break;
  case FieldConversion::BigEndian64:
    TextToUint64(Param, &Value);
    WriteBigEndian64(Field, Value);
    break;
  case FieldConversion::NumberOrOnes:
    StoreNumber(Field, Rule.Width, *Param == 0 ? ~static_cast<UINT64>(0) : TextToUintn(Param));
    break;
  case FieldConversion::Guid:
    StoreGuidText(Field, Param);
    break;
  }
}

} // namespace

EFI_DEVICE_PATH_PROTOCOL *ParseFixedLayoutNode(CHAR16 *Text, const FixedNodeLayout &Layout) {
  EFI_DEVICE_PATH_PROTOCOL *Node = CreateNode(Layout.Type, Layout.SubType, Layout.Length);
  if (Node == nullptr)
    return nullptr;
  CHAR16 *Cursor = Text;
  for (UINTN Index = 0; Index < Layout.FieldCount; ++Index) {
    const FieldRule &Rule = Layout.Fields[Index];
    StoreField(NodeBytes(Node) + Rule.Offset, Rule, NextParam(&Cursor));
  }
  return Node;
}
