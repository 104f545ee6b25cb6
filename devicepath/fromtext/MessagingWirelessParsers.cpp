// SPDX-License-Identifier: MIT
// Messaging keyword (Type 0x03) for wireless networks by SSID; the Bluetooth
// and Bluetooth LE keywords are parsed from their layouts.
#include "base/NumericText.h"
#include "devicepath/fromtext/NodeParsers.h"

VOID FillWiFi(UINT8 *Bytes, CHAR16 *const *Params) {
  CHAR16 *Ssid = Params[0];
  // A longer SSID is cut to the field; a full field has no terminator.
  UINTN Length = WideStrLenBounded(Ssid, WiFiNode::SSIdSize + 1);
  if (Length > WiFiNode::SSIdSize) {
    Ssid[WiFiNode::SSIdSize] = 0;
    Length = WiFiNode::SSIdSize;
  }
  StoreNarrowText(Bytes + WiFiNode::SSId, Ssid, Length);
}
