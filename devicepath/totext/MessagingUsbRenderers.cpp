// SPDX-License-Identifier: MIT
// Renderers of the USB messaging nodes by serial number (WWID) and by device
// class, with the class keywords; the USB port node renders from its layout.
#include "base/NumericText.h"
#include "base/Pool.h"
#include "devicepath/DevicePathNodes.h"
#include "devicepath/KeywordFamilies.h"
#include "devicepath/totext/NodeRenderers.h"
#include "platform/ServiceTables.h"

namespace {

template <UINTN N>
const CHAR16 *FindKeyword(const UsbClassKeyword (&Table)[N], UINT8 Code) {
  for (const UsbClassKeyword &Entry : Table) {
    if (Entry.Code == Code) {
      return Entry.Keyword;
    }
  }
  return nullptr;
}

} // namespace

VOID RenderUsbWwid(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT16 Length = NodeLength(Node);
  // Characters that fit in the node after the fixed fields; a node too short
  // for those fields has an empty serial number.
  const UINT16 SerialLength = Length < UsbWwidNode::MinSize
                                  ? 0
                                  : static_cast<UINT16>(Length / 2 - UsbWwidNode::MinSize / 2);

  // The serial number has no terminator: it ends at the node's end or at a
  // NUL inside it, and a precision of exactly that length (which the engine
  // would pad up to) keeps the engine inside the node.
  const UINT8 *Stored = Bytes + UsbWwidNode::SerialNumber;
  const CHAR16 *Serial = reinterpret_cast<const CHAR16 *>(Stored);
  CHAR16 *Copy = nullptr;
  // The engine reads the text as CHAR16 units, which a node at an odd
  // address does not hold at their natural alignment: format an aligned
  // copy of the node's characters then.
  if (SerialLength != 0 && reinterpret_cast<UINTN>(Stored) % alignof(CHAR16) != 0) {
    Copy = static_cast<CHAR16 *>(PoolAllocateCopy(SerialLength * sizeof(CHAR16), Stored));
    if (Copy == nullptr) {
      Buffer->Lost = 1; // no copy, no text: the node's text is lost
      return;
    }
    Serial = Copy;
  }

  AppendFormat<u"UsbWwid(0x%x,0x%x,0x%x,\"%.*s\")">(
      Buffer, ReadUnaligned16(Bytes + UsbWwidNode::VendorId),
      ReadUnaligned16(Bytes + UsbWwidNode::ProductId),
      ReadUnaligned16(Bytes + UsbWwidNode::InterfaceNumber),
      SerialLength == 0 ? 0 : WideStrLenBounded(Serial, SerialLength), Serial);

  if (Copy != nullptr) {
    gBS->FreePool(Copy);
  }
}

VOID RenderUsbClass(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT16 VendorId = ReadUnaligned16(Bytes + UsbClassNode::VendorId);
  const UINT16 ProductId = ReadUnaligned16(Bytes + UsbClassNode::ProductId);
  const UINT8 DeviceClass = Bytes[UsbClassNode::DeviceClass];
  const UINT8 DeviceSubClass = Bytes[UsbClassNode::DeviceSubClass];
  const UINT8 DeviceProtocol = Bytes[UsbClassNode::DeviceProtocol];

  if (const CHAR16 *Keyword = FindKeyword(UsbClassKeywords, DeviceClass)) {
    AppendFormat<u"%s(0x%x,0x%x,0x%x,0x%x)">(Buffer, Keyword, VendorId, ProductId, DeviceSubClass,
                                             DeviceProtocol);
    return;
  }
  if (DeviceClass == UsbClassCode::ApplicationSpecific) {
    if (const CHAR16 *Keyword = FindKeyword(ApplicationSubClassKeywords, DeviceSubClass)) {
      AppendFormat<u"%s(0x%x,0x%x,0x%x)">(Buffer, Keyword, VendorId, ProductId, DeviceProtocol);
      return;
    }
  }
  AppendFormat<u"UsbClass(0x%x,0x%x,0x%x,0x%x,0x%x)">(Buffer, VendorId, ProductId, DeviceClass,
                                                      DeviceSubClass, DeviceProtocol);
}
