// SPDX-License-Identifier: MIT
// Wireless keywords: (keyword, parameter text) to exact node bytes.
#include "tests/devicepath/fromtext/MessagingCase.h"

namespace {

// The last byte is spelt "aB" in one case and "AB" in others, so digits of either case must give
// 0xAB.
const Bytes Address = {0x00, 0x11, 0x22, 0x33, 0x44, 0xAB};

ExpectedNode Bluetooth() {
  return ExpectedNode(0x03, 0x1B, 10);
}
// The type byte follows the six address bytes, at offset 4 + 6 = 10.
ExpectedNode BluetoothLe(std::uint8_t Type) {
  return ExpectedNode(0x03, 0x1E, 11).U8(10, Type);
}
ExpectedNode WiFi() {
  return ExpectedNode(0x03, 0x1C, 36);
}

// A macro, because only literals join at compile time: SSID32 followed by eight more characters
// forms the 40-character case.
#define SSID32 u"abcdefghijklmnopqrstuvwxyz012345"

// An address is stored whole or not at all: eleven digits or a colon leave all six bytes zero,
// while digits after the twelfth are ignored. Network names keep the low 8 bits of each character,
// so 0x0141 becomes 0x41.
const ParseCase WirelessCases[] = {
    {"Bluetooth", u"Bluetooth", u"0011223344aB", Bluetooth().Raw(4, Address)},
    {"Bluetooth extra digits ignored", u"Bluetooth", u"0011223344AB99",
     Bluetooth().Raw(4, Address)},
    {"Bluetooth separators leave zero", u"Bluetooth", u"00:11:22:33:44:AB", Bluetooth()},
    {"Bluetooth eleven digits leave zero", u"Bluetooth", u"0011223344A", Bluetooth()},
    {"Bluetooth nothing", u"Bluetooth", u"", Bluetooth()},
    {"BluetoothLE", u"BluetoothLE", u"0011223344AB,1", BluetoothLe(1).Raw(4, Address)},
    {"BluetoothLE type low 8 bits", u"BluetoothLE", u"zz,0x101", BluetoothLe(1)},
    {"Wi-Fi", u"Wi-Fi", u"HomeNet", WiFi().Text(4, "HomeNet")},
    {"Wi-Fi 32 characters, no terminator", u"Wi-Fi", SSID32,
     WiFi().Text(4, "abcdefghijklmnopqrstuvwxyz012345")},
    {"Wi-Fi 40 characters cut to 32", u"Wi-Fi", SSID32 u"67890ABC",
     WiFi().Text(4, "abcdefghijklmnopqrstuvwxyz012345")},
    {"Wi-Fi empty", u"Wi-Fi", u"", WiFi()},
    {"Wi-Fi cut at comma", u"Wi-Fi", u"Net,2", WiFi().Text(4, "Net")},
    {"Wi-Fi narrowed to 8 bits", u"Wi-Fi", u"\u0141x", WiFi().Raw(4, {0x41, 'x'})},
};

MESSAGING_PARSE_SUITE(WirelessParser, WirelessCases);

} // namespace
