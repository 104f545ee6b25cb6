// SPDX-License-Identifier: MIT
// The vendor-node parser of the hardware, messaging and media vendor
// keywords, and the hardware vendor keyword; the other hardware keywords
// (Type 0x01) parse by their layouts.
#include "devicepath/fromtext/NodeParsers.h"

EFI_DEVICE_PATH_PROTOCOL *ParseVendorNode(CHAR16 *Text, UINT8 Type, UINT8 SubType) {
  CHAR16 *Cursor = Text;
  const CHAR16 *GuidText = NextParam(&Cursor);
  const CHAR16 *DataText = NextParam(&Cursor);
  // An odd digit count rounds up, so the last byte's pair takes in the
  // terminator, which is no digit: the data then stays zero as allocated.
  const UINTN DataBytes = (ParamLength(DataText) + 1) / 2;

  EFI_DEVICE_PATH_PROTOCOL *Node =
      CreateNode(Type, SubType, VariableNodeLength(VendorNode::MinSize, DataBytes));
  if (Node == nullptr)
    return nullptr;
  StoreGuidText(NodeBytes(Node) + VendorNode::Guid, GuidText);
  if (DataBytes != 0)
    StoreHexText(NodeBytes(Node) + VendorNode::VendorDefinedData, DataText, DataBytes,
                 TextFindingNotHexBytes);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *ParseVenHw(CHAR16 *Text) {
  return ParseVendorNode(Text, HARDWARE_DEVICE_PATH, HW_VENDOR_DP);
}
