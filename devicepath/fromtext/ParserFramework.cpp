// SPDX-License-Identifier: MIT
// Node allocation, parameter splitting, number reading, the generic-node
// parser and the fixed-layout parser shared by the keyword parsers.
#include "devicepath/fromtext/ParserFramework.h"

#include "base/AddressText.h"
#include "base/CharClass.h"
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

// A number text is consumed whole when its digits run to the terminator,
// and a number has a digit: "0x" alone is none. An empty text is read as a
// number only to be noted as empty.
VOID CheckNumberEnd(const CHAR16 *Param, EFI_STATUS Status, const CHAR16 *End) {
  if (*Param == 0)
    NoteEmptyNumber(Param);
  else if (EFI_ERROR(Status))
    NoteParamFault(Param, End != nullptr && *End != 0 && Status == EFI_UNSUPPORTED
                              ? TextFindingNumberTooLarge
                              : TextFindingNotNumber);
  else if (*End != 0 || End == Param || !base_detail::IsHexDigit(End[-1]))
    NoteParamFault(Param, TextFindingNotNumber);
}

// Notes Kind (and, for a number out of range, its Range) at Param, unless
// the check already holds a parameter at or before it.
VOID NoteFault(const CHAR16 *Param, TextFindingKind Kind, const NumberRange &Range) {
  NodeTextCheck *Check = CheckOf(Param);
  if (Check == nullptr || *Param == 0)
    return;
  if (Check->Fault != nullptr &&
      reinterpret_cast<UINTN>(Check->Fault) <= reinterpret_cast<UINTN>(Param))
    return;
  Check->Fault = Param;
  Check->FaultLength = ParamLength(Param);
  Check->FaultKind = Kind;
  Check->FaultRange = Range;
}

// Whether a parameter that is not empty follows Param in the check's text
// (commas NextParam has not reached are still commas).
bool FilledParamAfter(const NodeTextCheck *Check, const CHAR16 *Param) {
  const CHAR16 *Scan = Param;
  while (*Scan != 0 && *Scan != u',')
    ++Scan;
  for (; Scan != Check->End; ++Scan)
    if (*Scan != 0 && *Scan != u',')
      return true;
  return false;
}

} // namespace

BOOLEAN StrictReading() {
  return InstalledCheck != nullptr;
}

VOID NoteParamFault(const CHAR16 *Param, TextFindingKind Kind) {
  NoteFault(Param, Kind, {nullptr, 0});
}

VOID NoteEmptyNumber(const CHAR16 *Param) {
  NodeTextCheck *Check = CheckOf(Param);
  if (Check != nullptr &&
      (Check->EmptyNumber == nullptr ||
       reinterpret_cast<UINTN>(Param) < reinterpret_cast<UINTN>(Check->EmptyNumber)))
    Check->EmptyNumber = Param;
}

VOID CheckNumberRange(const CHAR16 *Param, UINT64 Value, const NumberRange &Range) {
  if (InstalledCheck != nullptr && Value > Range.Max)
    NoteFault(Param, TextFindingOutOfRange, Range);
}

VOID NoteUnreadParam(const CHAR16 *Param) {
  if (InstalledCheck != nullptr && !ParamEquals(Param, u"0"))
    NoteFault(Param, TextFindingNotRead, {nullptr, 0});
}

VOID BeginNodeTextCheck(NodeTextCheck *Check, const CHAR16 *Text, UINTN Length, UINTN Offset,
                        const CHAR16 *Keyword, TextFindingList *List) {
  *Check = {Text, Text + Length,        Offset,       Keyword, List,          Text, 0, nullptr,
            0,    TextFindingNotNumber, {nullptr, 0}, nullptr, InstalledCheck};
  InstalledCheck = Check;
}

VOID EndNodeTextCheck(NodeTextCheck *Check) {
  InstalledCheck = Check->Hidden;
  // An empty number before the first fault counts when a filled parameter
  // comes after it; trailing empty ones stand for the defaults.
  if (Check->EmptyNumber != nullptr &&
      (Check->Fault == nullptr ||
       reinterpret_cast<UINTN>(Check->EmptyNumber) < reinterpret_cast<UINTN>(Check->Fault)) &&
      FilledParamAfter(Check, Check->EmptyNumber)) {
    Check->Fault = Check->EmptyNumber;
    Check->FaultLength = 0;
    Check->FaultKind = TextFindingEmptyNumber;
  }
  if (Check->Fault != nullptr) {
    // Parameters are numbered by the commas before them, which NextParam
    // has turned into terminators.
    UINT32 Parameter = 1;
    for (const CHAR16 *Scan = Check->Begin; Scan != Check->Fault; ++Scan)
      if (*Scan == 0)
        ++Parameter;
    AddFinding(Check->List,
               {Check->FaultKind, Check->Offset + (Check->Fault - Check->Begin), Check->FaultLength,
                Parameter, Check->Keyword, Check->FaultRange.Name, Check->FaultRange.Max});
  }
  if (*Check->Rest != 0)
    AddFinding(Check->List,
               {TextFindingExtraParameters, Check->Offset + (Check->Rest - Check->Begin),
                static_cast<UINTN>(Check->End - Check->Rest), Check->ParamsRead + 1, Check->Keyword,
                nullptr, 0});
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

namespace {

// The end of the parameter at Param, a comma or the terminator: from the
// walker's commas when Param is where the next parameter starts, else by a
// scan.
CHAR16 *ParamEnd(CHAR16 *Param) {
  NodeSink *Sink = InstalledSink;
  if (Sink != nullptr && Param == Sink->NextParam) {
    CHAR16 *Stop = Sink->ParamsEnd;
    if (Sink->Comma != Sink->LastComma) {
      Stop = Sink->Params + *Sink->Comma++;
      Sink->NextParam = Stop + 1;
    } else {
      Sink->NextParam = Stop;
    }
    return Stop;
  }
  CHAR16 *Scan = Param;
  // The terminator and "," both lie below "-": most characters take one
  // comparison.
  while (*Scan > u',' || (*Scan != 0 && *Scan != u','))
    ++Scan;
  return Scan;
}

} // namespace

namespace {

// The strict reading's note of a parameter handed out: how far the parser
// read. Out of line, so that NextParam's own path saves no registers.
[[gnu::noinline]] VOID NoteParamRead(const CHAR16 *Param, CHAR16 *Rest) {
  // Past the last parameter the list is exhausted: the cursor stays where
  // it was, and nothing more is read.
  if (NodeTextCheck *Check = CheckOf(Param); Check != nullptr && Rest != Param) {
    Check->Rest = Rest;
    ++Check->ParamsRead;
  }
}

} // namespace

namespace {

// NextParam's body, inlined where the framework reads a kind's parameters.
[[gnu::always_inline]] inline CHAR16 *TakeParam(CHAR16 **Cursor) {
  CHAR16 *Param = *Cursor;
  CHAR16 *Scan = ParamEnd(Param);
  CHAR16 *Rest = Scan;
  if (*Scan == u',') {
    *Scan = 0;
    Rest = Scan + 1;
  }
  *Cursor = Rest;
  if (InstalledCheck != nullptr)
    NoteParamRead(Param, Rest);
  return Param;
}

} // namespace

CHAR16 *NextParam(CHAR16 **Cursor) {
  return TakeParam(Cursor);
}

namespace {

// The prologue of ParseFilledNode and ParseSizedNode: the node is Length
// bytes long, or Size(Params) when Size is given.
[[gnu::always_inline]] inline EFI_DEVICE_PATH_PROTOCOL *
ParseWithParams(CHAR16 *Text, UINT8 Type, UINT8 SubType, UINT16 Length, NodeSizeFunction *Size,
                UINTN Count, NodeFillFunction *Fill) {
  CHAR16 *Params[MaxFillParams];
  CHAR16 *Cursor = Text;
  for (UINTN Index = 0; Index < Count; ++Index)
    Params[Index] = TakeParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node =
      CreateNode(Type, SubType, Size != nullptr ? Size(Params) : Length);
  if (Node != nullptr)
    Fill(NodeBytes(Node), Params);
  return Node;
}

} // namespace

EFI_DEVICE_PATH_PROTOCOL *ParseFilledNode(CHAR16 *Text, UINT8 Type, UINT8 SubType, UINT16 Length,
                                          UINTN Count, NodeFillFunction *Fill) {
  return ParseWithParams(Text, Type, SubType, Length, nullptr, Count, Fill);
}

EFI_DEVICE_PATH_PROTOCOL *ParseSizedNode(CHAR16 *Text, UINT8 Type, UINT8 SubType,
                                         NodeSizeFunction *Size, UINTN Count,
                                         NodeFillFunction *Fill) {
  return ParseWithParams(Text, Type, SubType, 0, Size, Count, Fill);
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
[[gnu::always_inline]] inline EFI_STATUS ReadNumber(const CHAR16 *Text, CHAR16 **End,
                                                    UINT64 *Value) {
  if (InstalledSink != nullptr) {
    // The base decision's spaces and zeros are those the scanners skip, so
    // the digits are read from where the decision stopped: unless a tab
    // follows the spaces, which ends the decision (decimal) but not the
    // scanner's blanks.
    const CHAR16 *Digits = Text;
    while (*Digits == u' ')
      ++Digits;
    const CHAR16 *Stop = Text;
    EFI_STATUS Status;
    if (*Digits == u'\t') {
      Status = base_detail::ScanDecimal(Text, &Stop, Value);
    } else {
      const CHAR16 *FirstZero = Digits;
      while (*Digits == u'0')
        ++Digits;
      if (*Digits != u'x' && *Digits != u'X') {
        Status = base_detail::ScanDecimalDigits(Digits, &Stop, Value);
      } else if (Digits == FirstZero) {
        *Value = 0; // an "x" without its zero, as ScanHex reads it
        Status = EFI_SUCCESS;
      } else {
        Status = base_detail::ScanHexDigits(Digits + 1, &Stop, Value);
      }
    }
    *End = const_cast<CHAR16 *>(Stop);
    return Status;
  }
  const bool Hex = IsHexadecimalText(Text);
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
// or IPv6 reader of base/), or Scan, its twin for a bounded text, under a
// walker's node sink (which has bounded every node text); the field is
// untouched when the text is not an address, and the strict reading notes
// Kind for a text not read whole.
template <typename Address>
VOID StoreAddressText(UINT8 *Field, const CHAR16 *Text,
                      EFI_STATUS (*Convert)(const CHAR16 *, Address *, const CHAR16 **),
                      EFI_STATUS (*Scan)(const CHAR16 *, Address *, const CHAR16 **),
                      TextFindingKind Kind) {
  Address Value;
  const CHAR16 *End = nullptr;
  const EFI_STATUS Status = (InstalledSink != nullptr ? Scan : Convert)(Text, &Value, &End);
  if (Status == EFI_SUCCESS)
    CopyBytes(Field, &Value, sizeof(Value));
  if (InstalledCheck != nullptr && (Status != EFI_SUCCESS || *End != 0))
    NoteParamFault(Text, Kind);
}

} // namespace

VOID StoreIpv4Text(UINT8 *Field, const CHAR16 *Text) {
  StoreAddressText(Field, Text, TextToIpv4Address, base_detail::ScanIpv4Address,
                   TextFindingNotIpv4Address);
}

VOID StoreIpv6Text(UINT8 *Field, const CHAR16 *Text) {
  StoreAddressText(Field, Text, TextToIpv6Address, base_detail::ScanIpv6Address,
                   TextFindingNotIpv6Address);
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

  EFI_DEVICE_PATH_PROTOCOL *Node = CreateNode(Type, NumberFor(SubTypeText, GenericNode::SubType),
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
    Value = TextToUintn(Param);
    CheckNumberRange(Param, Value, Rule.Range);
    StoreNumber(Field, Kind, Value);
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
    if (*Param == 0) {
      StoreNumber(Field, Kind, ~static_cast<UINT64>(0));
    } else {
      Value = TextToUintn(Param);
      CheckNumberRange(Param, Value, Rule.Range);
      StoreNumber(Field, Kind, Value);
    }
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
    StoreField(NodeBytes(Node) + Rule.Offset, Rule, TakeParam(&Cursor));
  }
  return Node;
}
