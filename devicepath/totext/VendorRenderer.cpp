// The vendor node renderer shared by the hardware (01/04), messaging (03/0A)
// and media (04/03) vendor kinds, with the keywords of the messaging vendor
// GUIDs the text form knows.
#include "devicepath/DevicePathNodes.h"
#include "devicepath/totext/NodeRenderers.h"

namespace {

VOID RenderUartFlowControl(TextBuffer *Buffer, const UINT8 *Bytes) {
  static constexpr const CHAR16 *Words[] = {u"None", u"Hardware", u"XonXoff"};
  const UINT32 Map = ReadUnaligned32(Bytes + UartFlowControlNode::FlowControlMap) & 0x3;
  // Both bits set has no text form.
  if (Map < 3) {
    AppendFormatted(Buffer, u"UartFlowCtrl(%s)", Words[Map]);
  }
}

VOID RenderSas(TextBuffer *Buffer, const UINT8 *Bytes) {
  AppendFormatted(Buffer, u"SAS(0x%lx,0x%lx,0x%x,", ReadUnaligned64(Bytes + SasNode::SasAddress),
                  ReadUnaligned64(Bytes + SasNode::Lun),
                  ReadUnaligned16(Bytes + SasNode::RelativeTargetPort));

  AppendSasTopology(Buffer, ReadUnaligned16(Bytes + SasNode::DeviceTopology), u",");
  AppendFormatted(Buffer, u"0x%x)", ReadUnaligned32(Bytes + SasNode::Reserved));
}

enum ShortcutKind : UINT8 { PlainKeyword, UartFlowControlText, SasText };

struct VendorShortcut {
  const EFI_GUID *Guid;
  ShortcutKind Kind;
  const CHAR16 *Keyword; // the whole text, for PlainKeyword
};

// Compared in this order; the first match wins.
constexpr VendorShortcut MessagingShortcuts[] = {
    {&EFI_PC_ANSI_GUID, PlainKeyword, u"VenPcAnsi()"},
    {&EFI_VT_100_GUID, PlainKeyword, u"VenVt100()"},
    {&EFI_VT_100_PLUS_GUID, PlainKeyword, u"VenVt100Plus()"},
    {&EFI_VT_UTF8_GUID, PlainKeyword, u"VenUtf8()"},
    {&DEVICE_PATH_MESSAGING_UART_FLOW_CONTROL, UartFlowControlText, nullptr},
    {&DEVICE_PATH_MESSAGING_SAS, SasText, nullptr},
    {&EFI_DEBUGPORT_PROTOCOL_GUID, PlainKeyword, u"DebugPort()"},
};

BOOLEAN RenderMessagingShortcut(TextBuffer *Buffer, const UINT8 *Bytes) {
  for (const VendorShortcut &Shortcut : MessagingShortcuts) {
    if (!GuidFieldEquals(Bytes + VendorNode::Guid, *Shortcut.Guid)) {
      continue;
    }
    switch (Shortcut.Kind) {
    case PlainKeyword:
      AppendFormatted(Buffer, Shortcut.Keyword);
      break;
    case UartFlowControlText:
      RenderUartFlowControl(Buffer, Bytes);
      break;
    case SasText:
      RenderSas(Buffer, Bytes);
      break;
    }
    return 1;
  }
  return 0;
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

  AppendFormatted(Buffer, u"Ven%s(%g", VendorTypeWord(Node->Type), Bytes + VendorNode::Guid);
  // Data only from bytes inside the node; a node shorter than its GUID part
  // has none.
  const UINT16 Length = NodeLength(Node);
  const UINT16 DataLength = Length > VendorNode::MinSize ? Length - VendorNode::MinSize : 0;
  if (DataLength != 0) {
    AppendFormatted(Buffer, u",");
    AppendHexBytes(Buffer, Bytes + VendorNode::VendorDefinedData, DataLength);
  }
  AppendFormatted(Buffer, u")");
}
