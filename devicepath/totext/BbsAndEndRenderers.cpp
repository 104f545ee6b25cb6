// Renderers of the legacy boot node (05/01) and the end-of-instance node
// (7F/01).
#include "devicepath/DevicePathNodes.h"
#include "devicepath/totext/NodeRenderers.h"

namespace {

// Words of DeviceType 1 to 6; other types print as numbers.
constexpr const CHAR16 *BbsDeviceWords[] = {u"Floppy", u"HD",  u"CDROM",
                                            u"PCMCIA", u"USB", u"Network"};

} // namespace

VOID RenderBbs(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
               BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT16 DeviceType = ReadUnaligned16(Bytes + BbsNode::DeviceType);
  const CHAR8 *Description = reinterpret_cast<const CHAR8 *>(Bytes + BbsNode::Description);

  if (DeviceType >= BbsNode::Floppy && DeviceType <= BbsNode::Network) {
    AppendFormatted(Buffer, u"BBS(%s,%a", BbsDeviceWords[DeviceType - BbsNode::Floppy],
                    Description);
  } else {
    AppendFormatted(Buffer, u"BBS(0x%x,%a", DeviceType, Description);
  }
  if (DisplayOnly) {
    AppendFormatted(Buffer, u")");
  } else {
    AppendFormatted(Buffer, u",0x%x)", ReadUnaligned16(Bytes + BbsNode::StatusFlag));
  }
}

VOID RenderEndInstance(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {
  AppendFormatted(Buffer, u",");
}
