// SPDX-License-Identifier: MIT
// ACPI keywords (Type 0x02): the HID/UID node and the node of its PNP short
// forms (whose keywords are in KeywordFamilies.h), the expanded node with
// its three strings, and the address node.
#include "base/CharClass.h"
#include "base/NumericText.h"
#include "devicepath/fromtext/NodeParsers.h"

namespace {

// The strict form of an EISA identifier, as the renderer writes it: three
// of the characters "@" to "_" that the five-bit letters are written with,
// then the 16-bit product number as four hexadecimal digits, and nothing
// else (no blank, no fifth digit).
constexpr UINTN EisaLetters = 3;
constexpr UINTN EisaProductDigits = 4;

bool IsEisaIdText(const CHAR16 *Text) {
  for (UINTN Index = 0; Index < EisaLetters; ++Index)
    if (Text[Index] < u'@' || Text[Index] > u'_')
      return false;
  // Stops at the first character that is no digit, the terminator included.
  for (UINTN Index = EisaLetters; Index < EisaLetters + EisaProductDigits; ++Index)
    if (!base_detail::IsHexDigit(Text[Index]))
      return false;
  return Text[EisaLetters + EisaProductDigits] == 0;
}

} // namespace

UINT32 TextToEisaId(const CHAR16 *Text) {
  // Three letters are needed before the product number; a shorter text has
  // no identifier, and its terminator is the last character read.
  if (Text[0] == 0 || Text[1] == 0 || Text[2] == 0) {
    if (Text[0] == 0)
      NoteEmptyNumber(Text);
    else
      NoteParamFault(Text, TextFindingNotEisaId);
    return 0;
  }
  UINTN Product = 0;
  CHAR16 *ProductEnd = nullptr;
  HexTextToUintn(Text + 3, &ProductEnd, &Product);
  if (StrictReading() && !IsEisaIdText(Text))
    NoteParamFault(Text, TextFindingNotEisaId);
  return ((static_cast<UINT32>(Text[0]) & 0x1F) << 10) +
         ((static_cast<UINT32>(Text[1]) & 0x1F) << 5) + (static_cast<UINT32>(Text[2]) & 0x1F) +
         (static_cast<UINT32>(Product) << 16);
}

namespace {

// The fields of the HID/UID node every ACPI keyword but the expanded and
// address ones makes.
VOID StoreAcpiHid(UINT8 *Bytes, UINT32 Hid, const CHAR16 *UidText) {
  WriteUnaligned32(Bytes + AcpiHidNode::HID, Hid);
  WriteUnaligned32(Bytes + AcpiHidNode::UID, NumberFor(UidText, AcpiHidNode::UID));
}

// The parameters NextParam would hand out before the first empty one (the
// ADR list ends there), counted without writing into the text.
UINTN LeadingParamCount(const CHAR16 *Text) {
  UINTN Count = 0;
  while (*Text != 0 && *Text != u',') {
    ++Count;
    while (*Text != 0 && *Text != u',')
      ++Text;
    if (*Text == u',')
      ++Text;
  }
  return Count;
}

} // namespace

VOID FillAcpi(UINT8 *Bytes, CHAR16 *const *Params) {
  StoreAcpiHid(Bytes, TextToEisaId(Params[0]), Params[1]);
}

VOID StoreFixedHid(UINT8 *Bytes, UINT16 ProductId, const CHAR16 *UidText) {
  StoreAcpiHid(Bytes, EisaPnpId(ProductId), UidText);
}

namespace {

// Stores Count narrowed characters of Text and a zero byte at Field; returns
// the position after the zero byte.
UINT8 *StoreTerminatedText(UINT8 *Field, const CHAR16 *Text, UINTN Count) {
  StoreNarrowText(Field, Text, Count);
  Field[Count] = 0;
  return Field + Count + 1;
}

} // namespace

UINT16 SizeAcpiEx(CHAR16 *const *Params) {
  return VariableNodeLength(AcpiExNode::MinSize, ParamLength(Params[AcpiExHidStrText]) +
                                                     ParamLength(Params[AcpiExCidStrText]) +
                                                     ParamLength(Params[AcpiExUidStrText]));
}

VOID FillAcpiEx(UINT8 *Bytes, CHAR16 *const *Params) {
  WriteUnaligned32(Bytes + AcpiExNode::HID, TextToEisaId(Params[AcpiExHidText]));
  WriteUnaligned32(Bytes + AcpiExNode::CID, TextToEisaId(Params[AcpiExCidText]));
  WriteUnaligned32(Bytes + AcpiExNode::UID, NumberFor(Params[AcpiExUidText], AcpiExNode::UID));
  // The text lists HIDSTR, CIDSTR, UIDSTR; the node stores HIDSTR, UIDSTR, CIDSTR.
  const CHAR16 *HidStr = Params[AcpiExHidStrText];
  const CHAR16 *CidStr = Params[AcpiExCidStrText];
  const CHAR16 *UidStr = Params[AcpiExUidStrText];
  UINT8 *Field = StoreTerminatedText(Bytes + AcpiExNode::HIDSTR, HidStr, ParamLength(HidStr));
  Field = StoreTerminatedText(Field, UidStr, ParamLength(UidStr));
  StoreTerminatedText(Field, CidStr, ParamLength(CidStr));
}

namespace {

UINT16 SizeAcpiExp(CHAR16 *const *Params) {
  return VariableNodeLength(AcpiExNode::MinSize, ParamLength(Params[AcpiExpUidStrText]));
}

VOID FillAcpiExp(UINT8 *Bytes, CHAR16 *const *Params) {
  const CHAR16 *CidText = Params[AcpiExpCidText];
  WriteUnaligned32(Bytes + AcpiExNode::HID, TextToEisaId(Params[AcpiExpHidText]));
  // An empty CID, or one written as a number starting with 0, means none;
  // the strict reading takes only the renderer's "0" for it.
  if (CidText[0] != 0 && CidText[0] != u'0')
    WriteUnaligned32(Bytes + AcpiExNode::CID, TextToEisaId(CidText));
  else if (CidText[0] == u'0' && CidText[1] != 0)
    NoteParamFault(CidText, TextFindingNotEisaId);
  // Empty HIDSTR and CIDSTR around the UID string; their zero bytes and the
  // UID stay as allocated.
  const CHAR16 *UidStr = Params[AcpiExpUidStrText];
  StoreNarrowText(Bytes + AcpiExNode::HIDSTR + 1, UidStr, ParamLength(UidStr));
}

} // namespace

EFI_DEVICE_PATH_PROTOCOL *ParseAcpiExp(CHAR16 *Text) {
  return ParseSizedNode(Text, ACPI_DEVICE_PATH, ACPI_EXTENDED_DP, SizeAcpiExp, AcpiExpParamCount,
                        FillAcpiExp);
}

EFI_DEVICE_PATH_PROTOCOL *ParseAcpiAdr(CHAR16 *Text) {
  // The node is sized once for all its ADRs: growing it by one entry at a
  // time would copy it once per entry.
  const UINTN Entries = LeadingParamCount(Text);
  const UINT16 Length = VariableNodeLength(AcpiAdrNode::MinSize,
                                           (Entries > 1 ? Entries - 1 : 0) * AcpiAdrNode::AdrSize);
  if (Length == 0)
    return nullptr; // more ADRs than a 16-bit Length holds
  EFI_DEVICE_PATH_PROTOCOL *Node = CreateNode(ACPI_DEVICE_PATH, ACPI_ADR_DP, Length);
  if (Node == nullptr)
    return nullptr;
  CHAR16 *Cursor = Text;
  for (UINTN Index = 0; Index < Entries; ++Index)
    WriteUnaligned32(NodeBytes(Node) + AcpiAdrNode::ADR + AcpiAdrNode::AdrSize * Index,
                     NumberFor(NextParam(&Cursor), AcpiAdrNode::ADR));
  return Node;
}
