// SPDX-License-Identifier: MIT
// The vendor node renderer shared by the hardware (01/04), messaging (03/0A)
// and media (04/03) vendor kinds, with the keywords of the messaging vendor
// GUIDs the text form knows.
#include "devicepath/KeywordFamilies.h"
#include "devicepath/totext/NodeRenderers.h"

namespace {

VOID RenderUartFlowControl(TextBuffer *Buffer, const CHAR16 *Format, const UINT8 *Bytes) {
  const UINT32 Map = ReadUnaligned32(Bytes + UartFlowControlNode::FlowControlMap) & 0x3;
  // Both bits set has no text form.
  if (Map < UartFlowControlCount) {
    AppendFormatted(Buffer, Format, UartFlowControlWords[Map]);
  }
}

VOID RenderSas(TextBuffer *Buffer, const CHAR16 *Format, const UINT8 *Bytes) {
  AppendFormatted(Buffer, Format, ReadUnaligned64(Bytes + SasNode::SasAddress),
                  ReadUnaligned64(Bytes + SasNode::Lun),
                  ReadUnaligned16(Bytes + SasNode::RelativeTargetPort));

  AppendSasTopology(Buffer, ReadUnaligned16(Bytes + SasNode::DeviceTopology), u",");
  AppendFormat<u"0x%x)">(Buffer, ReadUnaligned32(Bytes + SasNode::Reserved));
}

BOOLEAN RenderMessagingShortcut(TextBuffer *Buffer, const UINT8 *Bytes) {
  const VendorShortcut *Shortcut = FindVendorShortcut(Bytes + VendorNode::Guid);
  if (Shortcut == nullptr)
    return 0;
  switch (Shortcut->Kind) {
  case PlainKeyword:
    AppendFormatted(Buffer, Shortcut->Format);
    break;
  case UartFlowControlText:
    RenderUartFlowControl(Buffer, Shortcut->Format, Bytes);
    break;
  case SasText:
    RenderSas(Buffer, Shortcut->Format, Bytes);
    break;
  }
  return 1;
}

const CHAR16 *VendorTypeWord(UINT8 Type) {
  switch (Type) {
  case HARDWARE_DEVICE_PATH:
    return u"Hw";
  case MESSAGING_DEVICE_PATH:
    return u"Msg";
  case MEDIA_DEVICE_PATH:
    return u"Media";
  default:
    return u"?";
  }
}

} // namespace

VOID RenderVendorNode(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                      BOOLEAN AllowShortcuts) {
  const UINT8 *Bytes = NodeBytes(Node);
  if (Node->Type == MESSAGING_DEVICE_PATH && AllowShortcuts &&
      RenderMessagingShortcut(Buffer, Bytes)) {
    return;
  }

  AppendFormat<u"Ven%s(%g">(Buffer, VendorTypeWord(Node->Type), Bytes + VendorNode::Guid);
  // Data only from bytes inside the node; a node shorter than its GUID part
  // has none.
  const UINT16 Length = NodeLength(Node);
  const UINT16 DataLength = Length > VendorNode::MinSize ? Length - VendorNode::MinSize : 0;
  if (DataLength != 0) {
    AppendFormat<u",">(Buffer);
    AppendHexBytes(Buffer, Bytes + VendorNode::VendorDefinedData, DataLength);
  }
  AppendFormat<u")">(Buffer);
}
