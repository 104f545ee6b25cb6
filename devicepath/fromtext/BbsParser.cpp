// The legacy boot device keyword (Type 0x05).
#include "devicepath/fromtext/NodeParsers.h"

namespace {

// Builds a legacy boot node from its text. ParseBBS takes three parameters, sizes the node by the
// description, then fills in the fields; the device type is looked up in the word table before it
// is read as a number.
struct BbsDeviceWord {
  const CHAR16 *Word;
  UINT16 DeviceType;
};

constexpr BbsDeviceWord BbsDeviceWords[] = {
    {u"Floppy", BbsNode::Floppy}, {u"HD", BbsNode::HardDisk}, {u"CDROM", BbsNode::Cdrom},
    {u"PCMCIA", BbsNode::Pcmcia}, {u"USB", BbsNode::Usb},     {u"Network", BbsNode::Network},
};

UINT16 TextToBbsDeviceType(const CHAR16 *Text) {
  for (const BbsDeviceWord &Entry : BbsDeviceWords)
    if (ParamEquals(Text, Entry.Word))
      return Entry.DeviceType;
  // Text matching no word is taken as a number and keeps only its low 16 bits: 65537 would be
  // stored as 1.
  return static_cast<UINT16>(TextToUintn(Text));
}

} // namespace

EFI_DEVICE_PATH_PROTOCOL *ParseBBS(CHAR16 *Text) {
  CHAR16 *Cursor = Text;
  // Each call moves Cursor on, so the three must stay in text order.
  const CHAR16 *TypeText = NextParam(&Cursor);
  const CHAR16 *Description = NextParam(&Cursor);
  const CHAR16 *FlagText = NextParam(&Cursor);
  // This one length both sizes the node and bounds the copy below.
  const UINTN DescriptionLength = ParamLength(Description);

  EFI_DEVICE_PATH_PROTOCOL *Node = CreateNode(
      BBS_DEVICE_PATH, BBS_BBS_DP, VariableNodeLength(BbsNode::MinSize, DescriptionLength));
  if (Node == nullptr)
    return nullptr;
  UINT8 *Bytes = NodeBytes(Node);
  WriteUnaligned16(Bytes + BbsNode::DeviceType, TextToBbsDeviceType(TypeText));
  // The description's zero byte is the node's last, left as allocated.
  StoreNarrowText(Bytes + BbsNode::Description, Description, DescriptionLength);
  WriteUnaligned16(Bytes + BbsNode::StatusFlag, static_cast<UINT16>(TextToUintn(FlagText)));
  return Node;
}
