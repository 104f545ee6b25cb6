// SPDX-License-Identifier: MIT
// The keyword table and the keyword parsers with code of their own; the
// keywords of fixed layouts and keyword families get theirs from their
// tables (NodeFromTextTable.cpp). Each parser here is a NodeParser named
// "Parse" followed by its keyword with the first letter in upper case and
// any hyphen dropped (Wi-Fi: ParseWiFi); a kind of fixed Length has a fill
// body instead (a NodeFillFunction, "Fill" and the same), which its
// catalogue record names with its parameter count, and a kind whose Length
// depends on its text a size body besides ("Size" and the same); a body of
// more than two parameters names them, in text order, by an enum whose
// last name is the count.
#pragma once

#include "devicepath/fromtext/ParserFramework.h"

struct NodeFromTextEntry {
  const CHAR16 *Keyword;
  NodeParser Parser;
};

// The keywords in lookup order (NodeFromTextEntryCount entries), then one
// entry whose Keyword and Parser are NULL. A lookup must compare whole
// keywords: several begin others (Pci and PciRoot, Fv and FvFile, ...).
extern const UINTN NodeFromTextEntryCount;
extern const NodeFromTextEntry *const NodeFromTextTable;

// The entry of the keyword Keyword[0 .. Length), compared whole and
// case-sensitively, or NULL when there is none: one hash, one comparison.
const NodeFromTextEntry *FindNodeKeyword(const CHAR16 *Keyword, UINTN Length);

// Generic nodes (GenericParsers.cpp).
NodeParserFunction ParsePath;
NodeParserFunction ParseHardwarePath;
NodeParserFunction ParseAcpiPath;
NodeParserFunction ParseMsg;
NodeParserFunction ParseMediaPath;
NodeParserFunction ParseBbsPath;

// The vendor node of the hardware, messaging and media vendor keywords
// (HardwareParsers.cpp): "Guid,HexData", Length 20 plus one byte per two
// data digits rounded up. Data with an odd digit count, or with any
// non-hexadecimal character, stays zero; a malformed GUID stays zero.
enum VendorParam : UINT8 { VendorGuidText, VendorDataText, VendorParamCount };
NodeSizeFunction SizeVendor;
NodeFillFunction FillVendor;

// ACPI, Type 0x02 (AcpiParsers.cpp).
NodeFillFunction FillAcpi;
enum AcpiExParam : UINT8 {
  AcpiExHidText,
  AcpiExCidText,
  AcpiExUidText,
  AcpiExHidStrText,
  AcpiExCidStrText,
  AcpiExUidStrText,
  AcpiExParamCount
};
NodeSizeFunction SizeAcpiEx;
NodeFillFunction FillAcpiEx;
enum AcpiExpParam : UINT8 { AcpiExpHidText, AcpiExpCidText, AcpiExpUidStrText, AcpiExpParamCount };
NodeParserFunction ParseAcpiExp;
NodeParserFunction ParseAcpiAdr;

// Messaging, storage and buses, Type 0x03 (MessagingStorageParsers.cpp).
enum AtaParam : UINT8 { AtaChannelText, AtaDriveText, AtaLunText, AtaParamCount };
NodeFillFunction FillAta;
NodeParserFunction ParseUartFlowCtrl;
NodeParserFunction ParseSAS;
NodeFillFunction FillSasEx;
NodeFillFunction FillNVMe;

// Messaging, network, serial, USB classes and wireless, Type 0x03
// (MessagingNetworkParsers.cpp, MessagingSerialUsbParsers.cpp,
// MessagingWirelessParsers.cpp).
NodeFillFunction FillMAC;
enum Ipv4Param : UINT8 {
  Ipv4RemoteText,
  Ipv4ProtocolText,
  Ipv4TypeText,
  Ipv4LocalText,
  Ipv4GatewayText,
  Ipv4MaskText,
  Ipv4ParamCount
};
NodeFillFunction FillIPv4;
enum Ipv6Param : UINT8 {
  Ipv6RemoteText,
  Ipv6ProtocolText,
  Ipv6OriginText,
  Ipv6LocalText,
  Ipv6PrefixText,
  Ipv6GatewayText,
  Ipv6ParamCount
};
NodeFillFunction FillIPv6;
enum UartParam : UINT8 {
  UartBaudText,
  UartDataBitsText,
  UartParityText,
  UartStopBitsText,
  UartParamCount
};
NodeFillFunction FillUart;
NodeFillFunction FillUsbClass;
enum UsbWwidParam : UINT8 {
  UsbWwidVendorText,
  UsbWwidProductText,
  UsbWwidInterfaceText,
  UsbWwidSerialText,
  UsbWwidParamCount
};
NodeSizeFunction SizeUsbWwid;
NodeFillFunction FillUsbWwid;
enum IscsiParam : UINT8 {
  IscsiNameText,
  IscsiTagText,
  IscsiLunText,
  IscsiHeaderDigestText,
  IscsiDataDigestText,
  IscsiAuthenticationText,
  IscsiProtocolText,
  IscsiParamCount
};
NodeSizeFunction SizeISCSI;
NodeFillFunction FillISCSI;
NodeParserFunction ParseDns;
NodeSizeFunction SizeUri;
NodeFillFunction FillUri;
NodeFillFunction FillWiFi;

// Media, Type 0x04 (MediaParsers.cpp).
enum HdParam : UINT8 {
  HdNumberText,
  HdFormatText,
  HdSignatureText,
  HdStartText,
  HdSizeText,
  HdParamCount
};
NodeFillFunction FillHD;

// BBS, Type 0x05 (MediaParsers.cpp).
enum BbsParam : UINT8 { BbsTypeText, BbsDescriptionText, BbsFlagText, BbsParamCount };
NodeSizeFunction SizeBBS;
NodeFillFunction FillBBS;

// The compressed EISA identifier of a text such as PNP0A03: the low five bits
// of the first three characters, then the hexadecimal product number. A
// text shorter than three characters gives 0.
UINT32 TextToEisaId(const CHAR16 *Text);

// The fields of an ACPI node with HID PNP<ProductId> and the UID of
// UidText, for the PNP short forms' fill bodies.
VOID StoreFixedHid(UINT8 *Bytes, UINT16 ProductId, const CHAR16 *UidText);

// A messaging vendor node of Guid with nothing after it (the terminal and
// debug port keywords, which take no parameters).
EFI_DEVICE_PATH_PROTOCOL *ParseTerminalNode(const EFI_GUID &Guid);

// A RAM disk node of Layout whose disk type is TypeGuid.
EFI_DEVICE_PATH_PROTOCOL *ParseRamDiskOfType(CHAR16 *Text, const FixedLayout &Layout,
                                             const EFI_GUID &TypeGuid);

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

// The UsbClass keyword itself: every class field from the text.
inline constexpr UsbClassTemplate UsbClassFromText = {1, 0, 1, 0};

// The parameters of a USB class keyword's text,
// "Vendor,Product[,Class][,SubClass],Protocol", the class parameters present
// as Template says.
constexpr UINT8 UsbClassParamCount(const UsbClassTemplate &Template) {
  return static_cast<UINT8>(3 + Template.ClassInText + Template.SubClassInText);
}

// The fields of a USB class node from those parameters. An empty parameter
// gives all ones of its field.
VOID StoreUsbClassFields(UINT8 *Bytes, CHAR16 *const *Params, const UsbClassTemplate &Template);
