// SPDX-License-Identifier: MIT
// The catalogue records of the node kinds that are not a plain fixed layout
// (the layouts are listed in TextLayouts, DevicePathNodes.h): one record per
// kind, read by the keyword table (NodeFromTextTable.cpp) and the renderer
// table (NodeToTextTable.cpp), which the compiler builds from them and
// checks. Adding such a kind: here its fields (when no other kind has
// them), the one-line declarations of its parser (or, for a fixed Length,
// its fill body) and renderer and its record; the parser's body in its
// area's parser file, the renderer's in its area's renderer file; its
// corpus template, whose number placeholders the strict reading's range
// test holds to their widths.
#pragma once

#include "devicepath/KeywordFamilies.h"
#include "devicepath/NodeKind.h"
#include "devicepath/fromtext/NodeParsers.h"
#include "devicepath/totext/NodeRenderers.h"

// The keyword of a layout's format, for a kind whose parser is its layout
// but whose renderer has texts of its own.
template <const FixedLayout *Layout>
inline constexpr const CHAR16 *LayoutKeyword = KeywordOfFormat::OfLayout<Layout>::Keyword;

inline constexpr ShortcutKeyword NoShortcut = {u"", nullptr};

// Strings as they are stored: a CHAR16 name half a character a byte, a URI
// one, and the keyword and the numbers of a serial number node.
inline constexpr TextSize FilePathTextSize = {{1, 2}, {1, 2}};
inline constexpr TextSize UsbWwidTextSize = {{1, 40}, {6, 10}};
inline constexpr TextSize UriTextSize = {{2, 6}, {6, 10}};
// The "," that ends an instance, and nothing else.
inline constexpr TextSize EndInstanceTextSize = {{0, 1}, {0, 1}};

inline constexpr NodeKind NodeKinds[] = {
    {HARDWARE_DEVICE_PATH,
     HW_VENDOR_DP,
     u"VenHw",
     Sized(VendorParamCount, SizeVendor, FillVendor),
     NoShortcut,
     {FitVendor, VendorNode::MinSize, 0},
     RenderVendorNode,
     FieldsTextSize},
    {ACPI_DEVICE_PATH, ACPI_DP, u"Acpi", Filled(2, FillAcpi), NoShortcut,
     ExactLength(AcpiHidNode::Size), RenderAcpi, FieldsTextSize},
    {ACPI_DEVICE_PATH,
     ACPI_EXTENDED_DP,
     u"AcpiEx",
     Sized(AcpiExParamCount, SizeAcpiEx, FillAcpiEx),
     {u"AcpiExp", ParseAcpiExp},
     {FitAcpiEx, AcpiExNode::MinSize, 0},
     RenderAcpiEx,
     FieldsTextSize},
    {ACPI_DEVICE_PATH,
     ACPI_ADR_DP,
     u"AcpiAdr",
     ParseAcpiAdr,
     NoShortcut,
     {FitAcpiAdr, AcpiAdrNode::MinSize, 0},
     RenderAcpiAdr,
     FieldsTextSize},
    {MESSAGING_DEVICE_PATH, MSG_ATAPI_DP, u"Ata", Filled(AtaParamCount, FillAta), NoShortcut,
     ExactLength(AtaNode::Size), RenderAta, FieldsTextSize},
    {MESSAGING_DEVICE_PATH, MSG_SASEX_DP, u"SasEx", Filled(7, FillSasEx), NoShortcut,
     ExactLength(SasExNode::Size), RenderSasEx, FieldsTextSize},
    {MESSAGING_DEVICE_PATH, MSG_NVME_NAMESPACE_DP, u"NVMe", Filled(2, FillNVMe), NoShortcut,
     ExactLength(NvmeNode::Size), RenderNvme, FieldsTextSize},
    {MESSAGING_DEVICE_PATH,
     MSG_USB_WWID_DP,
     u"UsbWwid",
     Sized(UsbWwidParamCount, SizeUsbWwid, FillUsbWwid),
     NoShortcut,
     {FitUsbWwid, UsbWwidNode::MinSize, 0},
     RenderUsbWwid,
     UsbWwidTextSize},
    {MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP, u"UsbClass",
     Filled(UsbClassParamCount(UsbClassFromText), FillUsbClass), NoShortcut,
     ExactLength(UsbClassNode::Size), RenderUsbClass, FieldsTextSize},
    {MESSAGING_DEVICE_PATH, MSG_MAC_ADDR_DP, u"MAC", Filled(2, FillMAC), NoShortcut,
     ExactLength(MacAddrNode::Size), RenderMac, FieldsTextSize},
    {MESSAGING_DEVICE_PATH,
     MSG_IPv4_DP,
     u"IPv4",
     Filled(Ipv4ParamCount, FillIPv4),
     NoShortcut,
     {FitExactOrLong, Ipv4Node::Size, Ipv4Node::ShortSize},
     RenderIpv4,
     FieldsTextSize},
    {MESSAGING_DEVICE_PATH,
     MSG_IPv6_DP,
     u"IPv6",
     Filled(Ipv6ParamCount, FillIPv6),
     NoShortcut,
     {FitExactOrLong, Ipv6Node::Size, Ipv6Node::ShortSize},
     RenderIpv6,
     FieldsTextSize},
    {MESSAGING_DEVICE_PATH, MSG_UART_DP, u"Uart", Filled(UartParamCount, FillUart), NoShortcut,
     ExactLength(UartNode::Size), RenderUart, FieldsTextSize},
    {MESSAGING_DEVICE_PATH,
     MSG_VENDOR_DP,
     u"VenMsg",
     Sized(VendorParamCount, SizeVendor, FillVendor),
     NoShortcut,
     {FitVendor, VendorNode::MinSize, 0},
     RenderVendorNode,
     FieldsTextSize},
    {MESSAGING_DEVICE_PATH,
     MSG_ISCSI_DP,
     u"iSCSI",
     Sized(IscsiParamCount, SizeISCSI, FillISCSI),
     NoShortcut,
     {FitIscsi, IscsiNode::MinSize, 0},
     RenderIscsi,
     FieldsTextSize},
    {MESSAGING_DEVICE_PATH,
     MSG_DNS_DP,
     u"Dns",
     ParseDns,
     NoShortcut,
     {FitDns, DnsNode::MinSize, 0},
     RenderDns,
     FieldsTextSize},
    {MESSAGING_DEVICE_PATH,
     MSG_URI_DP,
     u"Uri",
     Sized(1, SizeUri, FillUri),
     NoShortcut,
     {FitAtLeast, UriNode::MinSize, 0},
     RenderUri,
     UriTextSize},
    {MESSAGING_DEVICE_PATH, MSG_WIFI_DP, u"Wi-Fi", Filled(1, FillWiFi), NoShortcut,
     ExactLength(WiFiNode::Size), RenderWiFi, FieldsTextSize},
    {MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, u"HD", Filled(HdParamCount, FillHD), NoShortcut,
     ExactLength(HardDriveNode::Size), RenderHardDrive, FieldsTextSize},
    {MEDIA_DEVICE_PATH, MEDIA_CDROM_DP, LayoutKeyword<&CdromNode::Layout>,
     ParseFixed<&CdromNode::Layout>, NoShortcut, ExactLength(CdromNode::Size), RenderCdrom,
     FieldsTextSize},
    {MEDIA_DEVICE_PATH,
     MEDIA_VENDOR_DP,
     u"VenMedia",
     Sized(VendorParamCount, SizeVendor, FillVendor),
     NoShortcut,
     {FitVendor, VendorNode::MinSize, 0},
     RenderVendorNode,
     FieldsTextSize},
    {MEDIA_DEVICE_PATH,
     MEDIA_FILEPATH_DP,
     u"",
     nullptr,
     NoShortcut,
     {FitFilePath, FilePathNode::MinSize, 0},
     RenderFilePath,
     FilePathTextSize},
    {MEDIA_DEVICE_PATH, MEDIA_RAM_DISK_DP, LayoutKeyword<&RamDiskNode::Layout>,
     ParseFixed<&RamDiskNode::Layout>, NoShortcut, ExactLength(RamDiskNode::Size), RenderRamDisk,
     FieldsTextSize},
    {BBS_DEVICE_PATH,
     BBS_BBS_DP,
     u"BBS",
     Sized(BbsParamCount, SizeBBS, FillBBS),
     NoShortcut,
     {FitBbs, BbsNode::MinSize, 0},
     RenderBbs,
     FieldsTextSize},
    {END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE, u"", nullptr, NoShortcut,
     ExactLength(NodeHeaderSize), RenderEndInstance, EndInstanceTextSize},
};
