// SPDX-License-Identifier: MIT
// Node allocation, parameter splitting, number reading, the generic-node
// parser and the fixed-layout parser shared by the keyword parsers.
#include "devicepath/fromtext/ParserFramework.h"

#include "base/AddressText.h"
#include "base/Memory.h"
#include "base/NumericText.h"
#include "base/Pool.h"
#include "base/TextScan.h"

namespace {

// Characters of a registry-format GUID text: 8-4-4-4-12 digits and 4 dashes.
constexpr UINTN GuidTextLength = 36;

#if NSG_EFI_TARGET
#define NSG_PER_THREAD
#else
#define NSG_PER_THREAD thread_local
#endif

// The check of the node text being parsed, if anyone asked for one.
NSG_PER_THREAD constinit NodeTextCheck *InstalledCheck = nullptr;

bool Within(const CHAR16 *Text, const NodeTextCheck *Check) {
  const UINTN At = reinterpret_cast<UINTN>(Text);
  return At >= reinterpret_cast<UINTN>(Check->Begin) && At <= reinterpret_cast<UINTN>(Check->End);
}

// The installed check when Text lies in its text, else NULL.
NodeTextCheck *CheckOf(const CHAR16 *Text) {
  NodeTextCheck *Check = InstalledCheck;
  return Check != nullptr && Within(Text, Check) ? Check : nullptr;
}

VOID AddFinding(TextFindingList *List, const TextFinding &Finding) {
  if (List == nullptr)
    return;
  if (List->Items != nullptr && List->Count < List->Capacity)
    List->Items[List->Count] = Finding;
  ++List->Count;
}

// A number text is consumed whole when its digits run to the terminator.
VOID CheckNumberEnd(const CHAR16 *Param, EFI_STATUS Status, const CHAR16 *End) {
  if (EFI_ERROR(Status))
    NoteParamFault(Param, End != nullptr && *End != 0 && Status == EFI_UNSUPPORTED
                              ? TextFindingNumberTooLarge
                              : TextFindingNotNumber);
  else if (*End != 0)
    NoteParamFault(Param, TextFindingNotNumber);
}

} // namespace

BOOLEAN StrictReading() {
  return InstalledCheck != nullptr;
}

VOID NoteParamFault(const CHAR16 *Param, TextFindingKind Kind) {
  NodeTextCheck *Check = CheckOf(Param);
  if (Check == nullptr || *Param == 0)
    return;
  if (Check->Fault != nullptr &&
      reinterpret_cast<UINTN>(Check->Fault) <= reinterpret_cast<UINTN>(Param))
    return;
  Check->Fault = Param;
  Check->FaultLength = ParamLength(Param);
  Check->FaultKind = Kind;
}

VOID BeginNodeTextCheck(NodeTextCheck *Check, const CHAR16 *Text, UINTN Length, UINTN Offset,
                        const CHAR16 *Keyword, TextFindingList *List) {
  *Check = {Text, Text + Length,        Offset,        Keyword, List, Text, 0, nullptr,
            0,    TextFindingNotNumber, InstalledCheck};
  InstalledCheck = Check;
}

VOID EndNodeTextCheck(NodeTextCheck *Check) {
  InstalledCheck = Check->Hidden;
  if (Check->Fault != nullptr) {
    // Parameters are numbered by the commas before them, which NextParam
    // has turned into terminators.
    UINT32 Parameter = 1;
    for (const CHAR16 *Scan = Check->Begin; Scan != Check->Fault; ++Scan)
      if (*Scan == 0)
        ++Parameter;
    AddFinding(Check->List, {Check->FaultKind, Check->Offset + (Check->Fault - Check->Begin),
                             Check->FaultLength, Parameter, Check->Keyword});
  }
  if (*Check->Rest != 0)
    AddFinding(Check->List,
               {TextFindingExtraParameters, Check->Offset + (Check->Rest - Check->Begin),
                static_cast<UINTN>(Check->End - Check->Rest), Check->ParamsRead + 1,
                Check->Keyword});
}

namespace {

// Where CreateNode puts nodes, if a walker installed a sink.
NSG_PER_THREAD constinit NodeSink *InstalledSink = nullptr;

} // namespace

VOID BeginNodeSink(NodeSink *Sink) {
  Sink->Hidden = InstalledSink;
  InstalledSink = Sink;
}

VOID EndNodeSink(NodeSink *Sink) {
  InstalledSink = Sink->Hidden;
}

EFI_DEVICE_PATH_PROTOCOL *CreateNode(UINT8 Type, UINT8 SubType, UINT16 Length) {
  if (Length < NodeHeaderSize)
    return nullptr;
  NodeSink *Sink = InstalledSink;
  auto *Node = static_cast<EFI_DEVICE_PATH_PROTOCOL *>(
      Sink != nullptr ? static_cast<VOID *>(Sink->Reserve(Sink, Length)) : PoolAllocate(Length));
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
  // The terminator and "," both lie below "-": most characters take one
  // comparison.
  while (*Scan > u',' || (*Scan != 0 && *Scan != u','))
    ++Scan;
  // Past the last parameter the list is exhausted: nothing more is read.
  const bool Exhausted = *Scan == 0 && Scan == Param;
  if (*Scan == u',') {
    *Scan = 0;
    *Cursor = Scan + 1;
  } else {
    *Cursor = Scan;
  }
  if (NodeTextCheck *Check = CheckOf(Param); Check != nullptr && !Exhausted) {
    Check->Rest = *Cursor;
    ++Check->ParamsRead;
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

namespace {

// Text as a number in the base IsHexadecimalText chooses. Under a walker's
// node sink every node text is already bounded by StringLengthLimit, so the
// scanners run without measuring the parameter first; alone, a parser's
// text goes through the checked converters.
EFI_STATUS ReadNumber(const CHAR16 *Text, CHAR16 **End, UINT64 *Value) {
  const bool Hex = IsHexadecimalText(Text);
  if (InstalledSink != nullptr) {
    const CHAR16 *Stop = Text;
    const EFI_STATUS Status = Hex ? base_detail::ScanHex(Text, &Stop, Value)
                                  : base_detail::ScanDecimal(Text, &Stop, Value);
    *End = const_cast<CHAR16 *>(Stop);
    return Status;
  }
  // A refused text (longer than StringLengthLimit) leaves Value at 0.
  UINTN Read = 0;
  const EFI_STATUS Status =
      Hex ? HexTextToUintn(Text, End, &Read) : DecimalTextToUintn(Text, End, &Read);
  *Value = Read;
  return Status;
}

} // namespace

UINTN TextToUintn(const CHAR16 *Text) {
  UINT64 Value = 0;
  CHAR16 *End = nullptr;
  const EFI_STATUS Status = ReadNumber(Text, &End, &Value);
  if (InstalledCheck != nullptr)
    CheckNumberEnd(Text, Status, End);
  return Value;
}

VOID TextToUint64(const CHAR16 *Text, UINT64 *Value) {
  UINT64 Read = 0;
  CHAR16 *End = nullptr;
  const EFI_STATUS Status = ReadNumber(Text, &End, &Read);
  *Value = Read;
  if (InstalledCheck != nullptr)
    CheckNumberEnd(Text, Status, End);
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

UINTN ParamWord(const CHAR16 *Param, const CHAR16 *const *Words, UINTN Count) {
  for (UINTN Index = 0; Index < Count; ++Index)
    if (ParamEquals(Param, Words[Index]))
      return Index;
  NoteParamFault(Param, TextFindingUnknownWord);
  return Count;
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
  const EFI_STATUS Status = TextToGuid(Text, &Guid);
  if (Status == EFI_SUCCESS)
    WriteGuid(Field, Guid);
  // A GUID text is 36 characters; the conversion does not look past them.
  if (InstalledCheck != nullptr && (Status != EFI_SUCCESS || Text[GuidTextLength] != 0))
    NoteParamFault(Text, TextFindingNotGuid);
}

namespace {

// An address text into a field at any alignment through Convert (an IPv4
// or IPv6 reader of base/), the field untouched when the text is not one;
// the strict reading notes Kind for a text not read whole.
template <typename Address>
VOID StoreAddressText(UINT8 *Field, const CHAR16 *Text,
                      EFI_STATUS (*Convert)(const CHAR16 *, Address *, const CHAR16 **),
                      TextFindingKind Kind) {
  Address Value;
  const CHAR16 *End = nullptr;
  const EFI_STATUS Status = Convert(Text, &Value, &End);
  if (Status == EFI_SUCCESS)
    CopyBytes(Field, &Value, sizeof(Value));
  if (InstalledCheck != nullptr && (Status != EFI_SUCCESS || *End != 0))
    NoteParamFault(Text, Kind);
}

} // namespace

VOID StoreIpv4Text(UINT8 *Field, const CHAR16 *Text) {
  StoreAddressText(Field, Text, TextToIpv4Address, TextFindingNotIpv4Address);
}

VOID StoreIpv6Text(UINT8 *Field, const CHAR16 *Text) {
  StoreAddressText(Field, Text, TextToIpv6Address, TextFindingNotIpv6Address);
}

VOID StoreHexText(UINT8 *Field, const CHAR16 *Text, UINTN Count, TextFindingKind Kind) {
  const EFI_STATUS Status = HexTextToBytes(Text, 2 * Count, Field, Count);
  // Success means the 2 * Count characters were digits, none of them the
  // terminator, so reading the one after them stays inside the text.
  if (InstalledCheck != nullptr && (Status != EFI_SUCCESS || Text[2 * Count] != 0))
    NoteParamFault(Text, Kind);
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
    StoreHexText(NodeBytes(Node) + GenericNode::Data, DataText, DataBytes, TextFindingNotHexBytes);
  else if (*DataText != 0)
    NoteParamFault(DataText, TextFindingNotHexBytes); // one digit, dropped
  return Node;
}

namespace {

VOID StoreNumber(UINT8 *Field, NodeFieldKind Kind, UINT64 Value) {
  switch (Kind) {
  case FieldUint8:
    *Field = static_cast<UINT8>(Value);
    break;
  case FieldUint16:
    WriteUnaligned16(Field, static_cast<UINT16>(Value));
    break;
  case FieldUint32:
    WriteUnaligned32(Field, static_cast<UINT32>(Value));
    break;
  default:
    WriteUnaligned64(Field, Value);
    break;
  }
}

VOID StoreField(UINT8 *Field, const LayoutField &Rule, const CHAR16 *Param) {
  const NodeFieldKind Kind = Rule.Kind;
  UINT64 Value = 0;
  switch (Rule.Conversion) {
  case FieldConversion::Number:
    StoreNumber(Field, Kind, TextToUintn(Param));
    break;
  case FieldConversion::Number64:
    TextToUint64(Param, &Value);
    StoreNumber(Field, Kind, Value);
    break;
  case FieldConversion::Hex64:
    StoreNumber(Field, Kind, HexTextToUint64(Param));
    if (InstalledCheck != nullptr) {
      CHAR16 *End = nullptr;
      UINTN Ignored = 0;
      const EFI_STATUS Status = HexTextToUintn(Param, &End, &Ignored);
      CheckNumberEnd(Param, Status, End);
    }
    break;
  case FieldConversion::BigEndian64:
    TextToUint64(Param, &Value);
    WriteBigEndian64(Field, Value);
    break;
  case FieldConversion::NumberOrOnes:
    StoreNumber(Field, Kind, *Param == 0 ? ~static_cast<UINT64>(0) : TextToUintn(Param));
    break;
  case FieldConversion::Guid:
    StoreGuidText(Field, Param);
    break;
  case FieldConversion::HexBytes:
    StoreHexText(Field, Param, Rule.Bytes, TextFindingNotHexBytes);
    break;
  }
}

} // namespace

EFI_DEVICE_PATH_PROTOCOL *ParseFixedLayoutNode(CHAR16 *Text, const FixedLayout &Layout) {
  EFI_DEVICE_PATH_PROTOCOL *Node = CreateNode(Layout.Type, Layout.SubType, Layout.Size);
  if (Node == nullptr)
    return nullptr;
  CHAR16 *Cursor = Text;
  for (UINTN Index = 0; Index < Layout.FieldCount; ++Index) {
    const LayoutField &Rule = Layout.Fields[Index];
    StoreField(NodeBytes(Node) + Rule.Offset, Rule, NextParam(&Cursor));
  }
  return Node;
}
