// Every keyword parser of the node-from-text table, and the keyword table.
// Each parser is a NodeParser named "Parse" followed by its keyword with the
// first letter in upper case and any hyphen dropped (Wi-Fi: ParseWiFi).
#pragma once

#include "devicepath/fromtext/ParserFramework.h"

struct NodeFromTextEntry {
  const CHAR16 *Keyword;
  NodeParser Parser;
};

// The keywords in table order, then one entry whose Keyword and Parser are
// NULL. A lookup must compare whole keywords: several begin others (Pci and
// PciRoot, Fv and FvFile, ...).
inline constexpr UINTN NodeFromTextEntryCount = 86;
extern const NodeFromTextEntry NodeFromTextTable[NodeFromTextEntryCount + 1];

// The entry of the keyword Keyword[0 .. Length), compared whole and
// case-sensitively, or NULL when there is none: one hash, one comparison.
const NodeFromTextEntry *FindNodeKeyword(const CHAR16 *Keyword, UINTN Length);

#define NSG_NODE_PARSER(Name) EFI_DEVICE_PATH_PROTOCOL *Name(CHAR16 *TextDeviceNode)

// Generic nodes (GenericParsers.cpp).
NSG_NODE_PARSER(ParsePath);
NSG_NODE_PARSER(ParseHardwarePath);
NSG_NODE_PARSER(ParseAcpiPath);
NSG_NODE_PARSER(ParseMsg);
NSG_NODE_PARSER(ParseMediaPath);
NSG_NODE_PARSER(ParseBbsPath);

// Hardware, Type 0x01 (HardwareParsers.cpp).
NSG_NODE_PARSER(ParsePci);
NSG_NODE_PARSER(ParsePcCard);
NSG_NODE_PARSER(ParseMemoryMapped);
NSG_NODE_PARSER(ParseVenHw);
NSG_NODE_PARSER(ParseCtrl);
NSG_NODE_PARSER(ParseBMC);

// ACPI, Type 0x02 (AcpiParsers.cpp).
NSG_NODE_PARSER(ParseAcpi);
NSG_NODE_PARSER(ParsePciRoot);
NSG_NODE_PARSER(ParsePcieRoot);
NSG_NODE_PARSER(ParseFloppy);
NSG_NODE_PARSER(ParseKeyboard);
NSG_NODE_PARSER(ParseSerial);
NSG_NODE_PARSER(ParseParallelPort);
NSG_NODE_PARSER(ParseAcpiEx);
NSG_NODE_PARSER(ParseAcpiExp);
NSG_NODE_PARSER(ParseAcpiAdr);

// Messaging, storage and buses, Type 0x03 (MessagingStorageParsers.cpp).
NSG_NODE_PARSER(ParseAta);
NSG_NODE_PARSER(ParseScsi);
NSG_NODE_PARSER(ParseFibre);
NSG_NODE_PARSER(ParseFibreEx);
NSG_NODE_PARSER(ParseI1394);
NSG_NODE_PARSER(ParseUSB);
NSG_NODE_PARSER(ParseI2O);
NSG_NODE_PARSER(ParseInfiniband);
NSG_NODE_PARSER(ParseVenMsg);
NSG_NODE_PARSER(ParseVenPcAnsi);
NSG_NODE_PARSER(ParseVenVt100);
NSG_NODE_PARSER(ParseVenVt100Plus);
NSG_NODE_PARSER(ParseVenUtf8);
NSG_NODE_PARSER(ParseUartFlowCtrl);
NSG_NODE_PARSER(ParseSAS);
NSG_NODE_PARSER(ParseSasEx);
NSG_NODE_PARSER(ParseNVMe);
NSG_NODE_PARSER(ParseUFS);
NSG_NODE_PARSER(ParseSD);
NSG_NODE_PARSER(ParseEMMC);
NSG_NODE_PARSER(ParseDebugPort);

// Messaging, network, serial, USB classes and wireless, Type 0x03
// (MessagingNetworkParsers.cpp, MessagingSerialUsbParsers.cpp,
// MessagingWirelessParsers.cpp).
NSG_NODE_PARSER(ParseMAC);
NSG_NODE_PARSER(ParseIPv4);
NSG_NODE_PARSER(ParseIPv6);
NSG_NODE_PARSER(ParseUart);
NSG_NODE_PARSER(ParseUsbClass);
NSG_NODE_PARSER(ParseUsbAudio);
NSG_NODE_PARSER(ParseUsbCDCControl);
NSG_NODE_PARSER(ParseUsbHID);
NSG_NODE_PARSER(ParseUsbImage);
NSG_NODE_PARSER(ParseUsbPrinter);
NSG_NODE_PARSER(ParseUsbMassStorage);
NSG_NODE_PARSER(ParseUsbHub);
NSG_NODE_PARSER(ParseUsbCDCData);
NSG_NODE_PARSER(ParseUsbSmartCard);
NSG_NODE_PARSER(ParseUsbVideo);
NSG_NODE_PARSER(ParseUsbDiagnostic);
NSG_NODE_PARSER(ParseUsbWireless);
NSG_NODE_PARSER(ParseUsbDeviceFirmwareUpdate);
NSG_NODE_PARSER(ParseUsbIrdaBridge);
NSG_NODE_PARSER(ParseUsbTestAndMeasurement);
NSG_NODE_PARSER(ParseUsbWwid);
NSG_NODE_PARSER(ParseUnit);
NSG_NODE_PARSER(ParseISCSI);
NSG_NODE_PARSER(ParseVlan);
NSG_NODE_PARSER(ParseDns);
NSG_NODE_PARSER(ParseUri);
NSG_NODE_PARSER(ParseBluetooth);
NSG_NODE_PARSER(ParseWiFi);
NSG_NODE_PARSER(ParseBluetoothLE);

// Media, Type 0x04 (MediaParsers.cpp).
NSG_NODE_PARSER(ParseHD);
NSG_NODE_PARSER(ParseCDROM);
NSG_NODE_PARSER(ParseVenMedia);
NSG_NODE_PARSER(ParseMedia);
NSG_NODE_PARSER(ParseFv);
NSG_NODE_PARSER(ParseFvFile);
NSG_NODE_PARSER(ParseOffset);
NSG_NODE_PARSER(ParseRamDisk);
NSG_NODE_PARSER(ParseVirtualDisk);
NSG_NODE_PARSER(ParseVirtualCD);
NSG_NODE_PARSER(ParsePersistentVirtualDisk);
NSG_NODE_PARSER(ParsePersistentVirtualCD);

// BBS, Type 0x05 (BbsParser.cpp).
NSG_NODE_PARSER(ParseBBS);

// SATA, Type 0x03 (SataParser.cpp).
NSG_NODE_PARSER(ParseSata);

#undef NSG_NODE_PARSER

// Shared by the vendor keywords of the hardware, messaging and media types:
// a node of Type and SubType from "Guid,HexData", Length 20 plus one byte
// per two data digits rounded up. Data with an odd digit count, or with any
// non-hexadecimal character, stays zero; a malformed GUID stays zero. NULL
// when the node would exceed 65535 bytes.
EFI_DEVICE_PATH_PROTOCOL *ParseVendorNode(CHAR16 *Text, UINT8 Type, UINT8 SubType);

// The compressed EISA identifier of a text such as PNP0A03: the low five bits
// of the first three characters, then the hexadecimal product number. A
// text shorter than three characters gives 0.
UINT32 TextToEisaId(const CHAR16 *Text);

// An ACPI node with HID PNP<ProductId> and the UID of the first parameter.
EFI_DEVICE_PATH_PROTOCOL *ParseFixedHidNode(CHAR16 *Text, UINT16 ProductId);

// The IP protocol number of a text: 17 for "UDP", 6 for "TCP", otherwise the
// text read as a number.
UINTN TextToIpProtocol(const CHAR16 *Text);

// How a USB class keyword fills the class fields: from the next parameter
// when ...InText is nonzero, else the Fixed... value.
struct UsbClassTemplate {
  UINT8 ClassInText;
  UINT8 FixedClass;
  UINT8 SubClassInText;
  UINT8 FixedSubClass;
};

// A USB class node from "Vendor,Product[,Class][,SubClass],Protocol", the
// class parameters present as Template says. An empty parameter gives all
// ones of its field.
EFI_DEVICE_PATH_PROTOCOL *ParseUsbClassNode(CHAR16 *Text, const UsbClassTemplate *Template);
