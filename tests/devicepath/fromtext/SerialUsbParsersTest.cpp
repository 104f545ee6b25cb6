// SPDX-License-Identifier: MIT
// Serial and USB keywords: (keyword, parameter text) to exact node bytes.
#include "tests/devicepath/fromtext/MessagingCase.h"

namespace {

// The length of 19 is the 4-byte header, 4 bytes this builder leaves alone, the 8-byte baud rate
// and three single bytes. Parity and StopBits are the stored codes, not the numbers in the text.
ExpectedNode Uart(std::uint64_t Baud, std::uint8_t DataBits, std::uint8_t Parity,
                  std::uint8_t StopBits) {
  return Msg(0x0E, 19).U64(8, Baud).U8(16, DataBits).U8(17, Parity).U8(18, StopBits);
}

// Parity goes by its upper-case first letter, D, N, E, O, M, S giving 0 to 5, and is otherwise
// read as a number. Stop bits match whole texts: "1.5" is stored as 2 and "2" as 3, but "0x2"
// matches none and is stored as the number 2. DEFAULT counts only in upper case; "default" reads
// as the number 0. Data bits keep the low 8 bits, so 0x108 becomes 8.
const ParseCase UartCases[] = {
    {"Uart defaults", u"Uart", u"DEFAULT,DEFAULT,N,1", Uart(115200, 8, 1, 1)},
    {"Uart numbers", u"Uart", u"9600,7,E,2", Uart(9600, 7, 2, 3)},
    {"Uart parity D", u"Uart", u"0,0,D,D", Uart(0, 0, 0, 0)},
    {"Uart parity None", u"Uart", u"0,0,None,1", Uart(0, 0, 1, 1)},
    {"Uart parity Even", u"Uart", u"0,0,Even,1", Uart(0, 0, 2, 1)},
    {"Uart parity Odd", u"Uart", u"0,0,Odd,1", Uart(0, 0, 3, 1)},
    {"Uart parity Mark", u"Uart", u"0,0,Mark,1", Uart(0, 0, 4, 1)},
    {"Uart parity Space", u"Uart", u"0,0,Space,1", Uart(0, 0, 5, 1)},
    {"Uart parity first letter only", u"Uart", u"0,0,Dxyz,1", Uart(0, 0, 0, 1)},
    {"Uart lower case parity is a number", u"Uart", u"0,0,n,1", Uart(0, 0, 0, 1)},
    {"Uart parity number", u"Uart", u"0,0,3,1", Uart(0, 0, 3, 1)},
    {"Uart stop bits one and a half", u"Uart", u"0,0,N,1.5", Uart(0, 0, 1, 2)},
    {"Uart stop bits 0x2 stored unchanged", u"Uart", u"0,0,N,0x2", Uart(0, 0, 1, 2)},
    {"Uart stop bits other number", u"Uart", u"0,0,N,7", Uart(0, 0, 1, 7)},
    {"Uart lower case default is a number", u"Uart", u"default,default,N,1", Uart(0, 0, 1, 1)},
    {"Uart 64-bit baud rate", u"Uart", u"0x1C200,0x108,S,2", Uart(115200, 8, 5, 3)},
    {"Uart nothing", u"Uart", u"", Uart(0, 0, 0, 0)},
};

// Two 16-bit and three 8-bit fields follow the header: 4 + 4 + 3 = 11.
ExpectedNode UsbClass(std::uint16_t Vendor, std::uint16_t Product, std::uint8_t Class,
                      std::uint8_t SubClass, std::uint8_t Protocol) {
  return Msg(0x0F, 11).U16(4, Vendor).U16(6, Product).U8(8, Class).U8(9, SubClass).U8(10, Protocol);
}

// An empty or missing parameter becomes all ones, whereas a written 0 stays 0, so the two must not
// be merged. Numbers are cut to the field width: 0x12345 gives 0x2345 and 256 gives 0 in a byte. A
// keyword with a fixed class takes vendor, product, subclass and protocol. The last three keywords
// also fix the subclass under class 0xFE and take only three parameters, so the 4 given to
// UsbDeviceFirmwareUpdate is ignored. Different values in each position reveal swapped fields.
const ParseCase UsbClassCases[] = {
    {"UsbClass empty parameters are all ones", u"UsbClass", u",,,,",
     UsbClass(0xFFFF, 0xFFFF, 0xFF, 0xFF, 0xFF)},
    {"UsbClass no text", u"UsbClass", u"", UsbClass(0xFFFF, 0xFFFF, 0xFF, 0xFF, 0xFF)},
    {"UsbClass zeros are zeros", u"UsbClass", u"0,0,0,0,0", UsbClass(0, 0, 0, 0, 0)},
    {"UsbClass all given", u"UsbClass", u"0x1234,0x5678,3,1,2", UsbClass(0x1234, 0x5678, 3, 1, 2)},
    {"UsbClass low bits kept", u"UsbClass", u"0x12345,65536,0x1FE,256,0x101",
     UsbClass(0x2345, 0, 0xFE, 0, 1)},
    {"UsbHID", u"UsbHID", u"0x1234,0x5678,1,2", UsbClass(0x1234, 0x5678, 0x03, 1, 2)},
    {"UsbHID empty subclass and protocol", u"UsbHID", u"1,2,,", UsbClass(1, 2, 0x03, 0xFF, 0xFF)},
    {"UsbAudio", u"UsbAudio", u"1,2,3,4", UsbClass(1, 2, 0x01, 3, 4)},
    {"UsbCDCControl", u"UsbCDCControl", u"1,2,3,4", UsbClass(1, 2, 0x02, 3, 4)},
    {"UsbImage", u"UsbImage", u"1,2,3,4", UsbClass(1, 2, 0x06, 3, 4)},
    {"UsbPrinter", u"UsbPrinter", u"1,2,3,4", UsbClass(1, 2, 0x07, 3, 4)},
    {"UsbMassStorage", u"UsbMassStorage", u"1,2,3,4", UsbClass(1, 2, 0x08, 3, 4)},
    {"UsbHub", u"UsbHub", u"1,2,3,4", UsbClass(1, 2, 0x09, 3, 4)},
    {"UsbCDCData", u"UsbCDCData", u"1,2,3,4", UsbClass(1, 2, 0x0A, 3, 4)},
    {"UsbSmartCard", u"UsbSmartCard", u"1,2,3,4", UsbClass(1, 2, 0x0B, 3, 4)},
    {"UsbVideo", u"UsbVideo", u"1,2,3,4", UsbClass(1, 2, 0x0E, 3, 4)},
    {"UsbDiagnostic", u"UsbDiagnostic", u"1,2,3,4", UsbClass(1, 2, 0xDC, 3, 4)},
    {"UsbWireless", u"UsbWireless", u"1,2,3,4", UsbClass(1, 2, 0xE0, 3, 4)},
    {"UsbDeviceFirmwareUpdate", u"UsbDeviceFirmwareUpdate", u"1,2,3,4",
     UsbClass(1, 2, 0xFE, 0x01, 3)},
    {"UsbIrdaBridge", u"UsbIrdaBridge", u"1,2,3", UsbClass(1, 2, 0xFE, 0x02, 3)},
    {"UsbIrdaBridge empty parameters", u"UsbIrdaBridge", u",,",
     UsbClass(0xFFFF, 0xFFFF, 0xFE, 0x02, 0xFF)},
    {"UsbTestAndMeasurement", u"UsbTestAndMeasurement", u"1,2,3", UsbClass(1, 2, 0xFE, 0x03, 3)},
};

// The node stores the interface first, while the text gives it third: "1,2,3" puts 3 at offset 4,
// 1 at 6 and 2 at 8. SerialLength counts 16-bit units without a terminator, so "ABC" makes a node
// of 10 + 6 = 16 bytes.
ExpectedNode UsbWwid(std::size_t SerialLength, std::uint16_t Interface, std::uint16_t Vendor,
                     std::uint16_t Product) {
  return Msg(0x10, 10 + 2 * SerialLength).U16(4, Interface).U16(6, Vendor).U16(8, Product);
}

// Splitting at commas comes before the quotation marks are looked at. A quoted AB,C therefore
// leaves an opening mark with no partner, which is kept as the first of three units. Marks are
// removed only as a pair at both ends: two marks alone give an empty serial, a single mark stays
// as text, and a mark inside the pair is stored.
const ParseCase UsbWwidUnitCases[] = {
    {"UsbWwid quoted serial", u"UsbWwid", u"1,2,3,\"ABC\"",
     UsbWwid(3, 3, 1, 2).U16(10, 'A').U16(12, 'B').U16(14, 'C')},
    {"UsbWwid unquoted serial", u"UsbWwid", u"1,2,3,ABC",
     UsbWwid(3, 3, 1, 2).U16(10, 'A').U16(12, 'B').U16(14, 'C')},
    {"UsbWwid two quotation marks", u"UsbWwid", u"1,2,3,\"\"", UsbWwid(0, 3, 1, 2)},
    {"UsbWwid one quotation mark kept", u"UsbWwid", u"1,2,3,\"", UsbWwid(1, 3, 1, 2).U16(10, '"')},
    {"UsbWwid comma cuts inside quotes", u"UsbWwid", u"1,2,3,\"AB,C\"",
     UsbWwid(3, 3, 1, 2).U16(10, '"').U16(12, 'A').U16(14, 'B')},
    {"UsbWwid inner quotation mark kept", u"UsbWwid", u"0,0,0,\"A\"\"",
     UsbWwid(2, 0, 0, 0).U16(10, 'A').U16(12, '"')},
    {"UsbWwid code units unchanged", u"UsbWwid", u"0x1234,0x5678,0x10001,\u00e9\u4e2d",
     UsbWwid(2, 1, 0x1234, 0x5678).U16(10, 0x00E9).U16(12, 0x4E2D)},
    {"UsbWwid no serial", u"UsbWwid", u"1,2", UsbWwid(0, 0, 1, 2)},
    {"Unit", u"Unit", u"0x105", Msg(0x11, 5).U8(4, 5)},
    {"Unit nothing", u"Unit", u"", Msg(0x11, 5)},
};

// The cases of a table run only through its line here, so a new table needs a line of its own.
MESSAGING_PARSE_SUITE(UartParser, UartCases);
MESSAGING_PARSE_SUITE(UsbClassParser, UsbClassCases);
MESSAGING_PARSE_SUITE(UsbWwidUnitParser, UsbWwidUnitCases);

} // namespace
