// SPDX-License-Identifier: MIT
// The catalogue records of the node kinds that are not a plain fixed layout
// (the layouts are listed in TextLayouts, DevicePathNodes.h): one record per
// kind, read by the keyword table (NodeFromTextTable.cpp) and the renderer
// table (NodeToTextTable.cpp), which the compiler builds from them and
// checks. Adding such a kind: its record here, its parser and renderer, and
// its corpus template.
#pragma once

#include "devicepath/KeywordFamilies.h"
#include "devicepath/NodeKind.h"
#include "devicepath/fromtext/NodeParsers.h"
#include "devicepath/totext/NodeRenderers.h"

// The keyword of a layout's format, for a kind whose parser is its layout
// but whose renderer has texts of its own.
template <const FixedLayout *Layout>
inline constexpr const CHAR16 *LayoutKeyword = KeywordOfFormat::OfLayout<Layout>::Keyword;

inline constexpr ShortcutKeyword AcpiExpKeyword = {u"AcpiExp", ParseAcpiExp};

// Strings as they are stored: a CHAR16 name half a character a byte, a URI
// one, and the keyword and the numbers of a serial number node.
inline constexpr TextSize FilePathTextSize = {{1, 2}, {1, 2}};
inline constexpr TextSize UsbWwidTextSize = {{1, 40}, {6, 10}};
inline constexpr TextSize UriTextSize = {{2, 6}, {6, 10}};
// The "," that ends an instance.
inline constexpr TextSize EndInstanceTextSize = {{0, 1}, {6, 10}};

inline constexpr NodeKind NodeKinds[] = {
    {HARDWARE_DEVICE_PATH,
     HW_VENDOR_DP,
     u"VenHw",
     ParseVenHw,
     nullptr,
     {FitVendor, VendorNode::MinSize, 0},
     RenderVendorNode,
     FieldsTextSize},
    {ACPI_DEVICE_PATH, ACPI_DP, u"Acpi", ParseAcpi, nullptr, ExactLength(AcpiHidNode::Size),
     RenderAcpi, FieldsTextSize},
    {ACPI_DEVICE_PATH,
     ACPI_EXTENDED_DP,
     u"AcpiEx",
     ParseAcpiEx,
     &AcpiExpKeyword,
     {FitAcpiEx, AcpiExNode::MinSize, 0},
     RenderAcpiEx,
     FieldsTextSize},
    {ACPI_DEVICE_PATH,
     ACPI_ADR_DP,
     u"AcpiAdr",
     ParseAcpiAdr,
     nullptr,
     {FitAcpiAdr, AcpiAdrNode::MinSize, 0},
     RenderAcpiAdr,
     FieldsTextSize},
    {MESSAGING_DEVICE_PATH, MSG_ATAPI_DP, u"Ata", ParseAta, nullptr, ExactLength(AtaNode::Size),
     RenderAta, FieldsTextSize},
    {MESSAGING_DEVICE_PATH, MSG_SASEX_DP, u"SasEx", ParseSasEx, nullptr,
     ExactLength(SasExNode::Size), RenderSasEx, FieldsTextSize},
    {MESSAGING_DEVICE_PATH, MSG_NVME_NAMESPACE_DP, u"NVMe", ParseNVMe, nullptr,
     ExactLength(NvmeNode::Size), RenderNvme, FieldsTextSize},
    {MESSAGING_DEVICE_PATH,
     MSG_USB_WWID_DP,
     u"UsbWwid",
     ParseUsbWwid,
     nullptr,
     {FitUsbWwid, UsbWwidNode::MinSize, 0},
     RenderUsbWwid,
     UsbWwidTextSize},
    {MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP, u"UsbClass", ParseUsbClass, nullptr,
     ExactLength(UsbClassNode::Size), RenderUsbClass, FieldsTextSize},
    {MESSAGING_DEVICE_PATH, MSG_MAC_ADDR_DP, u"MAC", ParseMAC, nullptr,
     ExactLength(MacAddrNode::Size), RenderMac, FieldsTextSize},
    {MESSAGING_DEVICE_PATH,
     MSG_IPv4_DP,
     u"IPv4",
     ParseIPv4,
     nullptr,
     {FitExactOrLong, Ipv4Node::Size, Ipv4Node::ShortSize},
     RenderIpv4,
     FieldsTextSize},
    {MESSAGING_DEVICE_PATH,
     MSG_IPv6_DP,
     u"IPv6",
     ParseIPv6,
     nullptr,
     {FitExactOrLong, Ipv6Node::Size, Ipv6Node::ShortSize},
     RenderIpv6,
     FieldsTextSize},
    {MESSAGING_DEVICE_PATH, MSG_UART_DP, u"Uart", ParseUart, nullptr, ExactLength(UartNode::Size),
     RenderUart, FieldsTextSize},
    {MESSAGING_DEVICE_PATH,
     MSG_VENDOR_DP,
     u"VenMsg",
     ParseVenMsg,
     nullptr,
     {FitVendor, VendorNode::MinSize, 0},
     RenderVendorNode,
     FieldsTextSize},
    {MESSAGING_DEVICE_PATH,
     MSG_ISCSI_DP,
     u"iSCSI",
     ParseISCSI,
     nullptr,
     {FitIscsi, IscsiNode::MinSize, 0},
     RenderIscsi,
     FieldsTextSize},
    {MESSAGING_DEVICE_PATH,
     MSG_DNS_DP,
     u"Dns",
     ParseDns,
     nullptr,
     {FitDns, DnsNode::MinSize, 0},
     RenderDns,
     FieldsTextSize},
    {MESSAGING_DEVICE_PATH,
     MSG_URI_DP,
     u"Uri",
     ParseUri,
     nullptr,
     {FitAtLeast, UriNode::MinSize, 0},
     RenderUri,
     UriTextSize},
    {MESSAGING_DEVICE_PATH, MSG_BLUETOOTH_DP, u"Bluetooth", ParseBluetooth, nullptr,
     ExactLength(BluetoothNode::Size), RenderBluetooth, FieldsTextSize},
    {MESSAGING_DEVICE_PATH, MSG_WIFI_DP, u"Wi-Fi", ParseWiFi, nullptr, ExactLength(WiFiNode::Size),
     RenderWiFi, FieldsTextSize},
    {MESSAGING_DEVICE_PATH, MSG_BLUETOOTH_LE_DP, u"BluetoothLE", ParseBluetoothLE, nullptr,
     ExactLength(BluetoothLeNode::Size), RenderBluetoothLe, FieldsTextSize},
    {MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, u"HD", ParseHD, nullptr,
     ExactLength(HardDriveNode::Size), RenderHardDrive, FieldsTextSize},
    {MEDIA_DEVICE_PATH, MEDIA_CDROM_DP, LayoutKeyword<&CdromNode::Layout>,
     ParseFixed<&CdromNode::Layout>, nullptr, ExactLength(CdromNode::Size), RenderCdrom,
     FieldsTextSize},
    {MEDIA_DEVICE_PATH,
     MEDIA_VENDOR_DP,
     u"VenMedia",
     ParseVenMedia,
     nullptr,
     {FitVendor, VendorNode::MinSize, 0},
     RenderVendorNode,
     FieldsTextSize},
    {MEDIA_DEVICE_PATH,
     MEDIA_FILEPATH_DP,
     nullptr,
     nullptr,
     nullptr,
     {FitFilePath, FilePathNode::MinSize, 0},
     RenderFilePath,
     FilePathTextSize},
    {MEDIA_DEVICE_PATH, MEDIA_RAM_DISK_DP, LayoutKeyword<&RamDiskNode::Layout>,
     ParseFixed<&RamDiskNode::Layout>, nullptr, ExactLength(RamDiskNode::Size), RenderRamDisk,
     FieldsTextSize},
    {BBS_DEVICE_PATH,
     BBS_BBS_DP,
     u"BBS",
     ParseBBS,
     nullptr,
     {FitBbs, BbsNode::MinSize, 0},
     RenderBbs,
     FieldsTextSize},
    {END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE, nullptr, nullptr, nullptr,
     ExactLength(NodeHeaderSize), RenderEndInstance, EndInstanceTextSize},
};

// A kind has a parser exactly when it has a keyword.
constexpr bool EveryKeywordHasItsParser() {
  for (const NodeKind &Kind : NodeKinds)
    if ((Kind.Keyword == nullptr) != (Kind.Parser == nullptr) ||
        (Kind.Shortcut != nullptr && Kind.Keyword == nullptr) || Kind.Renderer == nullptr)
      return false;
  return true;
}
static_assert(EveryKeywordHasItsParser(), "a keyword and its parser come together");
