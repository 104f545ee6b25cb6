// SPDX-License-Identifier: MIT
// Renderers of the legacy boot node (05/01) and the end-of-instance node
// (7F/01).
#include "devicepath/KeywordFamilies.h"
#include "devicepath/totext/NodeRenderers.h"

VOID RenderBbs(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
               BOOLEAN) {
  // "BBS(<type>,<description>" and ")" or ",0x<status>)", in one append.
  static constexpr const CHAR16 *Formats[2][2] = {
      {u"BBS(0x%x,%a,0x%x)", u"BBS(0x%x,%a)"},
      {u"BBS(%s,%a,0x%x)", u"BBS(%s,%a)"},
  };
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT16 DeviceType = ReadUnaligned16(Bytes + BbsNode::DeviceType);
  const CHAR8 *Description = reinterpret_cast<const CHAR8 *>(Bytes + BbsNode::Description);
  // Both bounds are needed, as the type minus Floppy indexes BbsDeviceWords below.
  const bool Named = DeviceType >= BbsNode::Floppy && DeviceType <= BbsNode::Network;
  // The slot holds either a string pointer or a number. Named also picks the format row, so that
  // %s meets the pointer and 0x%x the number.
  const UINT64 Type =
      Named ? FormatSlot(BbsDeviceWords[DeviceType - BbsNode::Floppy]) : FormatSlot(DeviceType);
  // The display formats have no directive for the status, which is passed last so that the first
  // two slots stay in place.
  AppendFormatted(Buffer, Formats[Named][DisplayOnly ? 1 : 0], Type, Description,
                  ReadUnaligned16(Bytes + BbsNode::StatusFlag));
}

VOID RenderEndInstance(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {
  // The comma alone separates this instance's text from the next.
  AppendTextChar(Buffer, u',');
}
