// SPDX-License-Identifier: MIT
// Renderers of the ACPI nodes (Type 0x02): the PNP short forms of the plain
// ACPI node, the expanded node in its extended, expanded and display forms,
// and the address node.
#include "base/NumericText.h"
#include "devicepath/KeywordFamilies.h"
#include "devicepath/totext/NodeRenderers.h"

namespace {

// Three letters and four hex digits of a compressed EISA identifier; a zero
// identifier gives "@@@0000". Eight characters with the terminator.
constexpr UINTN EisaIdTextSize = 11;

// Text is taken by reference to an array, so sizeof gives the size of the whole buffer in bytes
// and not that of a pointer.
VOID EisaIdToText(UINT32 EisaId, CHAR16 (&Text)[EisaIdTextSize]) {
  FormatToWideBuffer(Text, sizeof(Text), u"%c%c%c%04X", EisaIdLetter(EisaId, 0),
                     EisaIdLetter(EisaId, 1), EisaIdLetter(EisaId, 2), EisaIdProduct(EisaId));
}

// The short forms' formats, each with the 32-bit UID.
constexpr FormatSplit PnpShortFormSplit(UINTN I) {
  // The UID slot holds an unsigned 32-bit value, so a hex directive adds at most 2 * 4 = 8 digits
  // to the split's bound.
  constexpr UINT8 UidBytes[] = {4};
  return SplitFormat(PnpShortForms[I].Format, UidBytes, ArrayLength(UidBytes));
}

// Kept in the order of PnpShortForms, so one index serves both tables. A format that SplitFormat
// refuses stops the build in SplitEach.
constexpr auto PnpShortFormPieces =
    SplitEach<PnpShortFormSplit>(MakeIndexList<ArrayLength(PnpShortForms)>());

// An empty string still takes up its terminator, so the step is then one byte.
const CHAR8 *NextString(const CHAR8 *String) {
  return String + AsciiStrLenBounded(String) + 1;
}

} // namespace

VOID RenderAcpi(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT32 Hid = ReadUnaligned32(Bytes + AcpiHidNode::HID);
  const UINT32 Uid = ReadUnaligned32(Bytes + AcpiHidNode::UID);

  // The low 16 bits of the HID carry the vendor. Any other vendor has no PNP form, so both numbers
  // are written raw.
  if ((Hid & 0xFFFF) != EisaPnpVendor) {
    AppendFormat<u"Acpi(0x%08x,0x%x)">(Buffer, Hid, Uid);
    return;
  }
  const UINT16 Product = EisaIdProduct(Hid);
  for (UINTN I = 0; I < ArrayLength(PnpShortForms); ++I) {
    if (PnpShortForms[I].Product == Product) {
      const UINT64 Slots[] = {Uid};
      // The pieces hold only offsets into the format, so the format text must come from the same
      // entry I.
      AppendPieces(Buffer, PnpShortForms[I].Format, PnpShortFormPieces.Pieces[I], Slots);
      return;
    }
  }
  // A product without a short form keeps four digits: 0x1F with UID 2 would read
  // Acpi(PNP001f,0x2).
  AppendFormat<u"Acpi(PNP%04x,0x%x)">(Buffer, Product, Uid);
}

VOID RenderAcpiEx(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                  BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT32 Hid = ReadUnaligned32(Bytes + AcpiExNode::HID);
  const UINT32 Uid = ReadUnaligned32(Bytes + AcpiExNode::UID);
  const UINT32 Cid = ReadUnaligned32(Bytes + AcpiExNode::CID);
  const CHAR8 *HidStr = reinterpret_cast<const CHAR8 *>(Bytes + AcpiExNode::HIDSTR);
  // The strings lie back to back as HID, UID, CID, so each start is found only by walking the one
  // before. The texts below print CID ahead of UID.
  const CHAR8 *UidStr = NextString(HidStr);
  const CHAR8 *CidStr = NextString(UidStr);

  if (DisplayOnly) {
    const UINT16 HidProduct = EisaIdProduct(Hid);
    const UINT16 CidProduct = EisaIdProduct(Cid);
    const CHAR16 *NumericForm = nullptr;
    const CHAR16 *TextForm = nullptr;
    // The HID decides before the CID: a PCIe root HID with a PCI root CID is shown as PcieRoot,
    // while any other HID with that CID is shown as PciRoot.
    if (HidProduct == PciRootProduct ||
        (CidProduct == PciRootProduct && HidProduct != PcieRootProduct)) {
      NumericForm = u"PciRoot(0x%x)";
      TextForm = u"PciRoot(%a)";
    } else if (HidProduct == PcieRootProduct || CidProduct == PcieRootProduct) {
      NumericForm = u"PcieRoot(0x%x)";
      TextForm = u"PcieRoot(%a)";
    }
    if (NumericForm != nullptr) {
      // A nonzero number wins over the string. With UID 0 and an empty string the text is just the
      // keyword and empty parentheses.
      if (Uid != 0) {
        AppendFormatted(Buffer, NumericForm, Uid);
      } else {
        AppendFormatted(Buffer, TextForm, UidStr);
      }
      return;
    }
  }

  CHAR16 HidText[EisaIdTextSize];
  CHAR16 CidText[EisaIdTextSize];
  EisaIdToText(Hid, HidText);
  EisaIdToText(Cid, CidText);

  // The shorter AcpiExp form has room for the UID string but not for a HID or CID string, so it is
  // used only when those two are empty and the UID string is not.
  if (HidStr[0] != '\0' || CidStr[0] != '\0' || UidStr[0] == '\0') {
    if (!DisplayOnly) {
      AppendFormat<u"AcpiEx(%s,%s,0x%x,%a,%a,%a)">(Buffer, HidText, CidText, Uid, HidStr, CidStr,
                                                   UidStr);
      return;
    }
    // For display each identifier is chosen on its own, the number if nonzero and otherwise its
    // string, hence three appends that together make one text.
    if (Hid != 0) {
      AppendFormat<u"AcpiEx(%s,">(Buffer, HidText);
    } else {
      AppendFormat<u"AcpiEx(%a,">(Buffer, HidStr);
    }
    if (Cid != 0) {
      AppendFormat<u"%s,">(Buffer, CidText);
    } else {
      AppendFormat<u"%a,">(Buffer, CidStr);
    }
    if (Uid != 0) {
      AppendFormat<u"0x%x)">(Buffer, Uid);
    } else {
      AppendFormat<u"%a)">(Buffer, UidStr);
    }
    return;
  }

  // EisaIdToText would turn a zero CID into "@@@0000", so a plain 0 is written in its place.
  if (Cid != 0) {
    AppendFormat<u"AcpiExp(%s,%s,%a)">(Buffer, HidText, CidText, UidStr);
  } else {
    AppendFormat<u"AcpiExp(%s,0,%a)">(Buffer, HidText, UidStr);
  }
}

VOID RenderAcpiAdr(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT16 Length = NodeLength(Node);
  AppendFormat<u"AcpiAdr(0x%x">(Buffer, ReadUnaligned32(Bytes + AcpiAdrNode::ADR));

  // Only whole values inside the node; a node shorter than one value has no
  // further values rather than a wrapped count.
  const UINT16 Further =
      Length < AcpiAdrNode::MinSize
          ? 0
          : static_cast<UINT16>((Length - AcpiAdrNode::MinSize) / AcpiAdrNode::AdrSize);
  // Index 0 was written with the opening text, so a node of MinSize + 2 * AdrSize bytes has
  // Further = 2 and prints three values.
  for (UINT16 Index = 1; Index <= Further; ++Index) {
    AppendFormat<u",0x%x">(
        Buffer, ReadUnaligned32(Bytes + AcpiAdrNode::ADR + Index * AcpiAdrNode::AdrSize));
  }
  AppendFormat<u")">(Buffer);
}
