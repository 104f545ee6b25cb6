// SPDX-License-Identifier: MIT
// Families of keywords that stand for a value of a node field or a fixed
// GUID. Each family is one table, read by the parser (keyword to value) and
// by the renderer (value to keyword), so a keyword and its value are paired
// once. Where a row holds a Format, its keyword is the text before the "(".
#pragma once

#include "base/IndexList.h"
#include "devicepath/DevicePathNodes.h"

// ACPI HID/UID nodes whose HID is PNP<Product>: the text is Keyword(UID).
struct PnpShortForm {
  UINT16 Product;
  const CHAR16 *Format;
};

inline constexpr UINT16 PciRootProduct = 0x0A03;
inline constexpr UINT16 PcieRootProduct = 0x0A08;

inline constexpr PnpShortForm PnpShortForms[] = {
    {PciRootProduct, u"PciRoot(0x%x)"}, {PcieRootProduct, u"PcieRoot(0x%x)"},
    {0x0604, u"Floppy(0x%x)"},          {0x0301, u"Keyboard(0x%x)"},
    {0x0501, u"Serial(0x%x)"},          {0x0401, u"ParallelPort(0x%x)"},
};

// USB class nodes whose class (or, for the application-specific class, whose
// subclass) has a keyword of its own. The text of a class keyword keeps the
// subclass and protocol, that of a subclass keyword only the protocol.
struct UsbClassKeyword {
  UINT8 Code;
  const CHAR16 *Keyword;
};

inline constexpr UsbClassKeyword UsbClassKeywords[] = {
    {UsbClassCode::Audio, u"UsbAudio"},
    {UsbClassCode::CdcControl, u"UsbCDCControl"},
    {UsbClassCode::Hid, u"UsbHID"},
    {UsbClassCode::Image, u"UsbImage"},
    {UsbClassCode::Printer, u"UsbPrinter"},
    {UsbClassCode::MassStorage, u"UsbMassStorage"},
    {UsbClassCode::Hub, u"UsbHub"},
    {UsbClassCode::CdcData, u"UsbCDCData"},
    {UsbClassCode::SmartCard, u"UsbSmartCard"},
    {UsbClassCode::Video, u"UsbVideo"},
    {UsbClassCode::Diagnostic, u"UsbDiagnostic"},
    {UsbClassCode::Wireless, u"UsbWireless"},
};

inline constexpr UsbClassKeyword ApplicationSubClassKeywords[] = {
    {UsbClassCode::DeviceFirmwareUpdate, u"UsbDeviceFirmwareUpdate"},
    {UsbClassCode::IrdaBridge, u"UsbIrdaBridge"},
    {UsbClassCode::TestAndMeasurement, u"UsbTestAndMeasurement"},
};

// RAM disk nodes of a standard disk type: the text leaves the type GUID out.
// Compared in this order; a type matching none is written as RamDisk.
struct RamDiskKind {
  const EFI_GUID *TypeGuid;
  FixedLayout Layout;
};

// The fields of a RAM disk kind's text: the range and the instance.
constexpr FixedLayout RamDiskKindLayout(const CHAR16 *Format) {
  return MakeLayout(MEDIA_DEVICE_PATH, MEDIA_RAM_DISK_DP, RamDiskNode::Size, Format,
                    InText(RamDiskNode::StartingAddress), InText(RamDiskNode::EndingAddress),
                    InText(RamDiskNode::Instance));
}

inline constexpr RamDiskKind RamDiskKinds[] = {
    {&EFI_VIRTUAL_DISK_GUID, RamDiskKindLayout(u"VirtualDisk(0x%lx,0x%lx,%d)")},
    {&EFI_VIRTUAL_CD_GUID, RamDiskKindLayout(u"VirtualCD(0x%lx,0x%lx,%d)")},
    {&EFI_PERSISTENT_VIRTUAL_DISK_GUID,
     RamDiskKindLayout(u"PersistentVirtualDisk(0x%lx,0x%lx,%d)")},
    {&EFI_PERSISTENT_VIRTUAL_CD_GUID, RamDiskKindLayout(u"PersistentVirtualCD(0x%lx,0x%lx,%d)")},
};

constexpr bool RamDiskKindsAreConsistent() {
  for (const RamDiskKind &Kind : RamDiskKinds)
    if (!LayoutIsConsistent(Kind.Layout))
      return false;
  return true;
}
static_assert(RamDiskKindsAreConsistent());

// Messaging vendor nodes whose GUID has a keyword of its own (used when
// shortcuts are allowed). A plain keyword takes no parameters; the UART
// flow control and SAS texts read the fields after the GUID.
enum ShortcutKind : UINT8 { PlainKeyword, UartFlowControlText, SasText };

// Size is the least Length of a node whose shortcut text is used: the
// fields that text reads end there. A shorter node is rendered as VenMsg.
struct VendorShortcut {
  const EFI_GUID *Guid;
  ShortcutKind Kind;
  const CHAR16 *Format; // the whole text of a plain keyword; the opening of the others
  UINT16 Size;
};

// Compared in this order; the first match wins.
inline constexpr VendorShortcut VendorShortcuts[] = {
    {&EFI_PC_ANSI_GUID, PlainKeyword, u"VenPcAnsi()", TerminalNode::Size},
    {&EFI_VT_100_GUID, PlainKeyword, u"VenVt100()", TerminalNode::Size},
    {&EFI_VT_100_PLUS_GUID, PlainKeyword, u"VenVt100Plus()", TerminalNode::Size},
    {&EFI_VT_UTF8_GUID, PlainKeyword, u"VenUtf8()", TerminalNode::Size},
    {&DEVICE_PATH_MESSAGING_UART_FLOW_CONTROL, UartFlowControlText, u"UartFlowCtrl(%s)",
     UartFlowControlNode::Size},
    {&DEVICE_PATH_MESSAGING_SAS, SasText, u"SAS(0x%lx,0x%lx,0x%x,", SasNode::Size},
    {&EFI_DEBUGPORT_PROTOCOL_GUID, PlainKeyword, u"DebugPort()", TerminalNode::Size},
};

// The shortcut of the messaging vendor GUID stored at Guid, or NULL.
inline const VendorShortcut *FindVendorShortcut(const UINT8 *Guid) {
  for (const VendorShortcut &Shortcut : VendorShortcuts)
    if (GuidFieldEquals(Guid, *Shortcut.Guid))
      return &Shortcut;
  return nullptr;
}

// IP protocol numbers with a word of their own in the IPv4 and IPv6 texts;
// any other protocol is a number.
struct IpProtocolWord {
  UINT16 Protocol;
  const CHAR16 *Word;
};

inline constexpr IpProtocolWord IpProtocolWords[] = {{6, u"TCP"}, {17, u"UDP"}};

// The word of Protocol, or NULL when it has none.
constexpr const CHAR16 *IpProtocolName(UINT16 Protocol) {
  for (const IpProtocolWord &Entry : IpProtocolWords)
    if (Entry.Protocol == Protocol)
      return Entry.Word;
  return nullptr;
}

// Words that stand for a small field value, each table indexed by the value:
// the parser takes a word's place in its table as the value, the renderer
// the word at the value's place. Each table has a named enum beside it, the
// names used by both directions, and the compiler checks that the table has
// one word per name.
template <typename Names, UINTN N>
constexpr bool OneWordPerName(const CHAR16 *const (&)[N], Names Count) {
  return N == static_cast<UINTN>(Count);
}

enum AtaChannel : UINT8 { AtaPrimary, AtaSecondary, AtaChannelCount };
inline constexpr const CHAR16 *AtaChannelWords[] = {u"Primary", u"Secondary"};
static_assert(OneWordPerName(AtaChannelWords, AtaChannelCount));

enum AtaDrive : UINT8 { AtaMaster, AtaSlave, AtaDriveCount };
inline constexpr const CHAR16 *AtaDriveWords[] = {u"Master", u"Slave"};
static_assert(OneWordPerName(AtaDriveWords, AtaDriveCount));

// SAS and SasEx DeviceTopology: the SATA bit, the location bit and the
// connection bit.
enum SasDevice : UINT8 { SasDeviceSas, SasDeviceSata, SasDeviceCount };
inline constexpr const CHAR16 *SasDeviceWords[] = {u"SAS", u"SATA"};
static_assert(OneWordPerName(SasDeviceWords, SasDeviceCount));

enum SasLocation : UINT8 { SasInternal, SasExternal, SasLocationCount };
inline constexpr const CHAR16 *SasLocationWords[] = {u"Internal", u"External"};
static_assert(OneWordPerName(SasLocationWords, SasLocationCount));

enum SasConnection : UINT8 { SasDirect, SasExpanded, SasConnectionCount };
inline constexpr const CHAR16 *SasConnectionWords[] = {u"Direct", u"Expanded"};
static_assert(OneWordPerName(SasConnectionWords, SasConnectionCount));

// IPv4 StaticIpAddress and IPv6 IpAddressOrigin.
enum Ipv4Type : UINT8 { Ipv4Dhcp, Ipv4Static, Ipv4TypeCount };
inline constexpr const CHAR16 *Ipv4TypeWords[] = {u"DHCP", u"Static"};
static_assert(OneWordPerName(Ipv4TypeWords, Ipv4TypeCount));

enum Ipv6Origin : UINT8 {
  Ipv6StaticOrigin,
  Ipv6StatelessOrigin,
  Ipv6StatefulOrigin,
  Ipv6OriginCount
};
inline constexpr const CHAR16 *Ipv6OriginWords[] = {u"Static", u"StatelessAutoConfigure",
                                                    u"StatefulAutoConfigure"};
static_assert(OneWordPerName(Ipv6OriginWords, Ipv6OriginCount));

// iSCSI digests (each its LoginOption bit), authentication and protocol.
enum IscsiDigest : UINT8 { IscsiNoDigest, IscsiCrc32c, IscsiDigestCount };
inline constexpr const CHAR16 *IscsiDigestWords[] = {u"None", u"CRC32C"};
static_assert(OneWordPerName(IscsiDigestWords, IscsiDigestCount));

enum IscsiAuthentication : UINT8 {
  IscsiNoAuthentication,
  IscsiChapUni,
  IscsiChapBi,
  IscsiAuthenticationCount
};
inline constexpr const CHAR16 *IscsiAuthenticationWords[] = {u"None", u"CHAP_UNI", u"CHAP_BI"};
static_assert(OneWordPerName(IscsiAuthenticationWords, IscsiAuthenticationCount));

enum IscsiProtocol : UINT8 { IscsiTcp, IscsiReserved, IscsiProtocolCount };
inline constexpr const CHAR16 *IscsiProtocolWords[] = {u"TCP", u"reserved"};
static_assert(OneWordPerName(IscsiProtocolWords, IscsiProtocolCount));

// UART flow control map, parity letters and stop bits.
enum UartFlowControl : UINT8 {
  UartNoFlowControl,
  UartHardwareFlowControl,
  UartXonXoffFlowControl,
  UartFlowControlCount
};
inline constexpr const CHAR16 *UartFlowControlWords[] = {u"None", u"Hardware", u"XonXoff"};
static_assert(OneWordPerName(UartFlowControlWords, UartFlowControlCount));
static_assert(UartFlowControlNode::Hardware == UartHardwareFlowControl &&
                  UartFlowControlNode::XonXoff == UartXonXoffFlowControl,
              "flow control words at their map values");

enum UartParity : UINT8 {
  UartDefaultParity,
  UartNoParity,
  UartEvenParity,
  UartOddParity,
  UartMarkParity,
  UartSpaceParity,
  UartParityCount
};
inline constexpr CHAR16 UartParityLetters[] = u"DNEOMS";
static_assert(ArrayLength(UartParityLetters) == UartParityCount + 1, "one letter per parity");

enum UartStopBits : UINT8 {
  UartDefaultStopBits,
  UartOneStopBit,
  UartOneAndHalfStopBits,
  UartTwoStopBits,
  UartStopBitsCount
};
inline constexpr const CHAR16 *UartStopBitsWords[] = {u"D", u"1", u"1.5", u"2"};
static_assert(OneWordPerName(UartStopBitsWords, UartStopBitsCount));

// Legacy boot device types 1 to 6 by word; other types are numbers.
inline constexpr const CHAR16 *BbsDeviceWords[] = {u"Floppy", u"HD",  u"CDROM",
                                                   u"PCMCIA", u"USB", u"Network"};
static_assert(ArrayLength(BbsDeviceWords) == BbsNode::Network - BbsNode::Floppy + 1,
              "one word for each named device type");

// The keyword of the Format of row I of a table, as its own terminated
// text: Of<PnpShortForms, 0>::Keyword is u"PciRoot".
namespace KeywordOfFormat {
constexpr UINTN Length(const CHAR16 *Format) {
  UINTN N = 0;
  while (Format[N] != 0 && Format[N] != u'(')
    ++N;
  return N;
}

template <UINTN N>
struct Text {
  CHAR16 Chars[N + 1];
};

template <UINTN N>
constexpr Text<N> Cut(const CHAR16 *Format) {
  Text<N> Out = {};
  for (UINTN I = 0; I < N; ++I)
    Out.Chars[I] = Format[I];
  return Out;
}

template <typename Row>
constexpr const CHAR16 *FormatOf(const Row &R) {
  return R.Format;
}
template <typename Row>
constexpr const CHAR16 *FormatOf(const Row *R) {
  return R->Format;
}
constexpr const CHAR16 *FormatOf(const RamDiskKind &R) {
  return R.Layout.Format;
}

template <const auto &Table, UINTN I>
struct Of {
  static constexpr const CHAR16 *Format = FormatOf(Table[I]);
  static constexpr Text<Length(Format)> Value = Cut<Length(Format)>(Format);
  static constexpr const CHAR16 *Keyword = Value.Chars;
};

// The keyword of one layout's format.
template <const FixedLayout *Layout>
struct OfLayout {
  static constexpr Text<Length(Layout->Format)> Value = Cut<Length(Layout->Format)>(Layout->Format);
  static constexpr const CHAR16 *Keyword = Value.Chars;
};
} // namespace KeywordOfFormat
