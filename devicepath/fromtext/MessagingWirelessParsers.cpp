// SPDX-License-Identifier: MIT
// Messaging keywords (Type 0x03) for wireless links: Bluetooth and Bluetooth
// LE devices by address, and Wi-Fi networks by SSID.
#include "base/AddressText.h"
#include "base/NumericText.h"
#include "devicepath/fromtext/NodeParsers.h"

namespace {

// Twelve hexadecimal digits, no separators, bytes in text order; the field
// stays zero unless all twelve are digits.
VOID StoreBdAddrText(UINT8 *Field, const CHAR16 *Text) {
  StoreHexText(Field, Text, BluetoothNode::BdAddrSize, TextFindingNotHexBytes);
}

} // namespace

EFI_DEVICE_PATH_PROTOCOL *ParseBluetooth(CHAR16 *Text) {
  CHAR16 *Cursor = Text;
  const CHAR16 *AddressText = NextParam(&Cursor);

  EFI_DEVICE_PATH_PROTOCOL *Node =
      CreateNode(MESSAGING_DEVICE_PATH, MSG_BLUETOOTH_DP, BluetoothNode::Size);
  if (Node == nullptr)
    return nullptr;
  StoreBdAddrText(NodeBytes(Node) + BluetoothNode::BD_ADDR, AddressText);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *ParseBluetoothLE(CHAR16 *Text) {
  CHAR16 *Cursor = Text;
  const CHAR16 *AddressText = NextParam(&Cursor);
  const CHAR16 *TypeText = NextParam(&Cursor);

  EFI_DEVICE_PATH_PROTOCOL *Node =
      CreateNode(MESSAGING_DEVICE_PATH, MSG_BLUETOOTH_LE_DP, BluetoothLeNode::Size);
  if (Node == nullptr)
    return nullptr;
  UINT8 *Bytes = NodeBytes(Node);
  StoreBdAddrText(Bytes + BluetoothLeNode::BD_ADDR, AddressText);
  Bytes[BluetoothLeNode::AddressType] = NumberFor(TypeText, BluetoothLeNode::AddressType);
  return Node;
}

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
