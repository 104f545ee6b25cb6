// SPDX-License-Identifier: MIT
// The vendor node's bodies, shared by the hardware, messaging and media
// vendor keywords; the other hardware keywords (Type 0x01) parse by their
// layouts.
#include "devicepath/fromtext/NodeParsers.h"

namespace {

// An odd digit count rounds up, so the last byte's pair takes in the
// terminator, which is no digit: the data then stays zero as allocated.
UINTN VendorDataBytes(const CHAR16 *DataText) {
  return (ParamLength(DataText) + 1) / 2;
}

} // namespace

UINT16 SizeVendor(CHAR16 *const *Params) {
  return VariableNodeLength(VendorNode::MinSize, VendorDataBytes(Params[VendorDataText]));
}

VOID FillVendor(UINT8 *Bytes, CHAR16 *const *Params) {
  StoreGuidText(Bytes + VendorNode::Guid, Params[VendorGuidText]);
  const UINTN DataBytes = VendorDataBytes(Params[VendorDataText]);
  if (DataBytes != 0)
    StoreHexText(Bytes + VendorNode::VendorDefinedData, Params[VendorDataText], DataBytes,
                 TextFindingNotHexBytes);
}
