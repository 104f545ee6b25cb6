// SPDX-License-Identifier: MIT
// Messaging keyword (Type 0x03) for wireless networks by SSID; the Bluetooth
// and Bluetooth LE keywords are parsed from their layouts.
#include "base/NumericText.h"
#include "devicepath/fromtext/NodeParsers.h"

EFI_DEVICE_PATH_PROTOCOL *ParseWiFi(CHAR16 *Text) {
  CHAR16 *Cursor = Text;
  CHAR16 *Ssid = NextParam(&Cursor);

  EFI_DEVICE_PATH_PROTOCOL *Node = CreateNode(MESSAGING_DEVICE_PATH, MSG_WIFI_DP, WiFiNode::Size);
  if (Node == nullptr)
    return nullptr;
  // A longer SSID is cut to the field; a full field has no terminator.
  UINTN Length = WideStrLenBounded(Ssid, WiFiNode::SSIdSize + 1);
  if (Length > WiFiNode::SSIdSize) {
    Ssid[WiFiNode::SSIdSize] = 0;
    Length = WiFiNode::SSIdSize;
  }
  StoreNarrowText(NodeBytes(Node) + WiFiNode::SSId, Ssid, Length);
  return Node;
}
