// SPDX-License-Identifier: MIT
// Device path node catalogue: the node header, type and subtype values,
// every field of every node kind the text library reads or writes (its
// offset and its type, so its width is stated once), the layouts of the
// kinds whose text is their keyword and fields, the standard GUIDs that tell
// kinds apart, and the end-of-path template. The byte-order and GUID field
// accessors are in base/.
//
// Node fields sit at arbitrary alignment, so they are never read through
// casts to packed structs: use the Read/WriteUnaligned helpers at the offsets
// below. In each per-kind namespace, Size is the fixed Length of the kind,
// and the compiler checks that the kind's fields fill it; MinSize is the
// Length of a variable-length kind whose variable part is empty, and that
// part starts at MinSize unless named otherwise.
//
// Adding a fixed-layout kind whose text is its keyword and its fields: its
// SubType value, its namespace with the fields, Size and Layout, and its
// entry in TextLayouts; the parser, the renderer, the keyword and the Length
// rule come from the layout.
#pragma once

#include "base/ByteOrder.h"
#include "base/GuidField.h"
#include "devicepath/FixedLayout.h"
#include "devicepath/NodeField.h"
#include "platform/EfiTypes.h"

struct EFI_DEVICE_PATH_PROTOCOL {
  UINT8 Type;
  UINT8 SubType;
  UINT8 Length[2]; // low byte first, counts the whole node
};
static_assert(sizeof(EFI_DEVICE_PATH_PROTOCOL) == 4, "node header is 4 bytes");

// ---------------------------------------------------------------------------
// Node header access.

inline UINT8 *NodeBytes(EFI_DEVICE_PATH_PROTOCOL *Node) {
  return reinterpret_cast<UINT8 *>(Node);
}

inline const UINT8 *NodeBytes(const EFI_DEVICE_PATH_PROTOCOL *Node) {
  return reinterpret_cast<const UINT8 *>(Node);
}

constexpr UINT16 NodeLength(const EFI_DEVICE_PATH_PROTOCOL *Node) {
  return static_cast<UINT16>(Node->Length[0] | (Node->Length[1] << 8));
}

constexpr void SetNodeLength(EFI_DEVICE_PATH_PROTOCOL *Node, UINT16 Length) {
  Node->Length[0] = static_cast<UINT8>(Length);
  Node->Length[1] = static_cast<UINT8>(Length >> 8);
}

// ---------------------------------------------------------------------------
// Types and subtypes.

inline constexpr UINT16 NodeHeaderSize = 4;

inline constexpr UINT8 HARDWARE_DEVICE_PATH = 0x01;
inline constexpr UINT8 ACPI_DEVICE_PATH = 0x02;
inline constexpr UINT8 MESSAGING_DEVICE_PATH = 0x03;
inline constexpr UINT8 MEDIA_DEVICE_PATH = 0x04;
inline constexpr UINT8 BBS_DEVICE_PATH = 0x05;
inline constexpr UINT8 END_DEVICE_PATH_TYPE = 0x7F;

inline constexpr UINT8 END_INSTANCE_DEVICE_PATH_SUBTYPE = 0x01;
inline constexpr UINT8 END_ENTIRE_DEVICE_PATH_SUBTYPE = 0xFF;

inline constexpr UINT8 HW_PCI_DP = 0x01;
inline constexpr UINT8 HW_PCCARD_DP = 0x02;
inline constexpr UINT8 HW_MEMMAP_DP = 0x03;
inline constexpr UINT8 HW_VENDOR_DP = 0x04;
inline constexpr UINT8 HW_CONTROLLER_DP = 0x05;
inline constexpr UINT8 HW_BMC_DP = 0x06;

inline constexpr UINT8 ACPI_DP = 0x01;
inline constexpr UINT8 ACPI_EXTENDED_DP = 0x02;
inline constexpr UINT8 ACPI_ADR_DP = 0x03;

inline constexpr UINT8 MSG_ATAPI_DP = 0x01;
inline constexpr UINT8 MSG_SCSI_DP = 0x02;
inline constexpr UINT8 MSG_FIBRECHANNEL_DP = 0x03;
inline constexpr UINT8 MSG_1394_DP = 0x04;
inline constexpr UINT8 MSG_USB_DP = 0x05;
inline constexpr UINT8 MSG_I2O_DP = 0x06;
inline constexpr UINT8 MSG_INFINIBAND_DP = 0x09;
inline constexpr UINT8 MSG_VENDOR_DP = 0x0A;
inline constexpr UINT8 MSG_MAC_ADDR_DP = 0x0B;
inline constexpr UINT8 MSG_IPv4_DP = 0x0C;
inline constexpr UINT8 MSG_IPv6_DP = 0x0D;
inline constexpr UINT8 MSG_UART_DP = 0x0E;
inline constexpr UINT8 MSG_USB_CLASS_DP = 0x0F;
inline constexpr UINT8 MSG_USB_WWID_DP = 0x10;
inline constexpr UINT8 MSG_DEVICE_LOGICAL_UNIT_DP = 0x11;
inline constexpr UINT8 MSG_SATA_DP = 0x12;
inline constexpr UINT8 MSG_ISCSI_DP = 0x13;
inline constexpr UINT8 MSG_VLAN_DP = 0x14;
inline constexpr UINT8 MSG_FIBRECHANNELEX_DP = 0x15;
inline constexpr UINT8 MSG_SASEX_DP = 0x16;
inline constexpr UINT8 MSG_NVME_NAMESPACE_DP = 0x17;
inline constexpr UINT8 MSG_URI_DP = 0x18;
inline constexpr UINT8 MSG_UFS_DP = 0x19;
inline constexpr UINT8 MSG_SD_DP = 0x1A;
inline constexpr UINT8 MSG_BLUETOOTH_DP = 0x1B;
inline constexpr UINT8 MSG_WIFI_DP = 0x1C;
inline constexpr UINT8 MSG_EMMC_DP = 0x1D;
inline constexpr UINT8 MSG_BLUETOOTH_LE_DP = 0x1E;
inline constexpr UINT8 MSG_DNS_DP = 0x1F;

inline constexpr UINT8 MEDIA_HARDDRIVE_DP = 0x01;
inline constexpr UINT8 MEDIA_CDROM_DP = 0x02;
inline constexpr UINT8 MEDIA_VENDOR_DP = 0x03;
inline constexpr UINT8 MEDIA_FILEPATH_DP = 0x04;
inline constexpr UINT8 MEDIA_PROTOCOL_DP = 0x05;
inline constexpr UINT8 MEDIA_PIWG_FW_FILE_DP = 0x06;
inline constexpr UINT8 MEDIA_PIWG_FW_VOL_DP = 0x07;
inline constexpr UINT8 MEDIA_RELATIVE_OFFSET_RANGE_DP = 0x08;
inline constexpr UINT8 MEDIA_RAM_DISK_DP = 0x09;

inline constexpr UINT8 BBS_BBS_DP = 0x01;

// The end-of-path node, copied wherever a path is closed: 7F FF 04 00.
inline constexpr EFI_DEVICE_PATH_PROTOCOL EndDevicePathTemplate = {
    END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, {0x04, 0x00}};

// ---------------------------------------------------------------------------
// Standard GUIDs carried by nodes.

inline constexpr EFI_GUID EFI_PC_ANSI_GUID = {
    0xE0C14753, 0xF9BE, 0x11D2, {0x9A, 0x0C, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
inline constexpr EFI_GUID EFI_VT_100_GUID = {
    0xDFA66065, 0xB419, 0x11D3, {0x9A, 0x2D, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
inline constexpr EFI_GUID EFI_VT_100_PLUS_GUID = {
    0x7BAEC70B, 0x57E0, 0x4C76, {0x8E, 0x87, 0x2F, 0x9E, 0x28, 0x08, 0x83, 0x43}};
inline constexpr EFI_GUID EFI_VT_UTF8_GUID = {
    0xAD15A0D6, 0x8BEC, 0x4ACF, {0xA0, 0x73, 0xD0, 0x1D, 0xE7, 0x7E, 0x2D, 0x88}};
inline constexpr EFI_GUID DEVICE_PATH_MESSAGING_UART_FLOW_CONTROL = {
    0x37499A9D, 0x542F, 0x4C89, {0xA0, 0x26, 0x35, 0xDA, 0x14, 0x20, 0x94, 0xE4}};
inline constexpr EFI_GUID DEVICE_PATH_MESSAGING_SAS = {
    0xD487DDB4, 0x008B, 0x11D9, {0xAF, 0xDC, 0x00, 0x10, 0x83, 0xFF, 0xCA, 0x4D}};
inline constexpr EFI_GUID EFI_DEBUGPORT_PROTOCOL_GUID = {
    0xEBA4E8D2, 0x3858, 0x41EC, {0xA2, 0x81, 0x26, 0x47, 0xBA, 0x96, 0x60, 0xD0}};
inline constexpr EFI_GUID EFI_VIRTUAL_DISK_GUID = {
    0x77AB535A, 0x45FC, 0x624B, {0x55, 0x60, 0xF7, 0xB2, 0x81, 0xD1, 0xF9, 0x6E}};
inline constexpr EFI_GUID EFI_VIRTUAL_CD_GUID = {
    0x3D5ABD30, 0x4175, 0x87CE, {0x6D, 0x64, 0xD2, 0xAD, 0xE5, 0x23, 0xC4, 0xBB}};
inline constexpr EFI_GUID EFI_PERSISTENT_VIRTUAL_DISK_GUID = {
    0x5CEA02C9, 0x4D07, 0x69D3, {0x26, 0x9F, 0x44, 0x96, 0xFB, 0xE0, 0x96, 0xF9}};
inline constexpr EFI_GUID EFI_PERSISTENT_VIRTUAL_CD_GUID = {
    0x08018188, 0x42CD, 0xBB48, {0x10, 0x0F, 0x53, 0x87, 0xD5, 0x3D, 0xED, 0x3D}};

// ---------------------------------------------------------------------------
// Compressed EISA identifiers (HID and CID of the ACPI nodes): bits 10-14,
// 5-9 and 0-4 hold the three vendor letters AND 0x1F, bit 15 is 0, bits
// 16-31 the product number.

inline constexpr UINT32 EisaPnpVendor = 0x41D0; // "PNP"

constexpr UINT32 EisaPnpId(UINT16 ProductId) {
  return (static_cast<UINT32>(ProductId) << 16) | EisaPnpVendor;
}

// Vendor letter Index (0, 1 or 2) of a compressed identifier, as a character.
constexpr CHAR16 EisaIdLetter(UINT32 EisaId, int Index) {
  return static_cast<CHAR16>(((EisaId >> (10 - 5 * Index)) & 0x1F) | 0x40);
}

constexpr UINT16 EisaIdProduct(UINT32 EisaId) {
  return static_cast<UINT16>(EisaId >> 16);
}

// ---------------------------------------------------------------------------
// Hardware nodes, Type 0x01.

namespace PciNode {
// Five bits of device number and three of function, as PCI addresses them.
inline constexpr Field<UINT8> Function{4, u"Function", 0x7};
inline constexpr Field<UINT8> Device{5, u"Device", 0x1F}; // the text names Device first
inline constexpr UINT16 Size = 6;
inline constexpr FixedLayout Layout = MakeLayout(
    HARDWARE_DEVICE_PATH, HW_PCI_DP, Size, u"Pci(0x%x,0x%x)", InText(Device), InText(Function));
} // namespace PciNode
static_assert(FieldsFill(PciNode::Size, PciNode::Function, PciNode::Device));

namespace PcCardNode {
inline constexpr Field<UINT8> FunctionNumber{4, u"FunctionNumber"};
inline constexpr UINT16 Size = 5;
inline constexpr FixedLayout Layout =
    MakeLayout(HARDWARE_DEVICE_PATH, HW_PCCARD_DP, Size, u"PcCard(0x%x)", InText(FunctionNumber));
} // namespace PcCardNode
static_assert(FieldsFill(PcCardNode::Size, PcCardNode::FunctionNumber));

namespace MemoryMappedNode {
inline constexpr Field<UINT32> MemoryType{4, u"MemoryType"};
inline constexpr Field<UINT64> StartAddress{8, u"StartAddress"};
inline constexpr Field<UINT64> EndAddress{16, u"EndAddress"};
inline constexpr UINT16 Size = 24;
inline constexpr FixedLayout Layout =
    MakeLayout(HARDWARE_DEVICE_PATH, HW_MEMMAP_DP, Size, u"MemoryMapped(0x%x,0x%lx,0x%lx)",
               InText(MemoryType), InText(StartAddress), InText(EndAddress));
} // namespace MemoryMappedNode
static_assert(FieldsFill(MemoryMappedNode::Size, MemoryMappedNode::MemoryType,
                         MemoryMappedNode::StartAddress, MemoryMappedNode::EndAddress));

// Vendor-defined node of the hardware, messaging and media types.
namespace VendorNode {
inline constexpr Field<EFI_GUID> Guid{4};
inline constexpr UINT16 VendorDefinedData = Guid.End(); // to the end of the node, may be none
inline constexpr UINT16 MinSize = Guid.End();
} // namespace VendorNode

namespace ControllerNode {
inline constexpr Field<UINT32> ControllerNumber{4, u"ControllerNumber"};
inline constexpr UINT16 Size = 8;
inline constexpr FixedLayout Layout = MakeLayout(HARDWARE_DEVICE_PATH, HW_CONTROLLER_DP, Size,
                                                 u"Ctrl(0x%x)", InText(ControllerNumber));
} // namespace ControllerNode
static_assert(FieldsFill(ControllerNode::Size, ControllerNode::ControllerNumber));

namespace BmcNode {
inline constexpr Field<UINT8> InterfaceType{4, u"InterfaceType"};
inline constexpr Field<UINT64> BaseAddress{5, u"BaseAddress"}; // unaligned
inline constexpr UINT16 Size = 13;
inline constexpr FixedLayout Layout =
    MakeLayout(HARDWARE_DEVICE_PATH, HW_BMC_DP, Size, u"BMC(0x%x,0x%lx)", InText(InterfaceType),
               InText(BaseAddress, FieldConversion::Hex64));
} // namespace BmcNode
static_assert(FieldsFill(BmcNode::Size, BmcNode::InterfaceType, BmcNode::BaseAddress));

// ---------------------------------------------------------------------------
// ACPI nodes, Type 0x02.

namespace AcpiHidNode {
inline constexpr Field<UINT32> HID{4, u"HID"}; // compressed EISA identifier
inline constexpr Field<UINT32> UID{8, u"UID"};
inline constexpr UINT16 Size = 12;
} // namespace AcpiHidNode
static_assert(FieldsFill(AcpiHidNode::Size, AcpiHidNode::HID, AcpiHidNode::UID));

// Expanded ACPI node: three 8-bit strings, each ending in a zero byte, back
// to back from HIDSTR in the order HIDSTR, UIDSTR, CIDSTR.
namespace AcpiExNode {
inline constexpr Field<UINT32> HID{4, u"HID"};
inline constexpr Field<UINT32> UID{8, u"UID"};
inline constexpr Field<UINT32> CID{12, u"CID"}; // 0 for none
inline constexpr UINT16 HIDSTR = CID.End();     // first of the three strings
inline constexpr UINT16 MinSize = HIDSTR + 3;   // three empty strings
} // namespace AcpiExNode

namespace AcpiAdrNode {
inline constexpr Field<UINT32> ADR{4, u"ADR"}; // each, (Length - 4) / 4 values
inline constexpr UINT16 AdrSize = ADR.Width;
inline constexpr UINT16 MinSize = ADR.End(); // one value
} // namespace AcpiAdrNode

// ---------------------------------------------------------------------------
// Messaging nodes, Type 0x03.

namespace AtaNode {
inline constexpr Field<UINT8> PrimarySecondary{4, u"PrimarySecondary"};
inline constexpr Field<UINT8> SlaveMaster{5, u"SlaveMaster"};
inline constexpr Field<UINT16> Lun{6, u"Lun"};
inline constexpr UINT16 Size = 8;
} // namespace AtaNode
static_assert(FieldsFill(AtaNode::Size, AtaNode::PrimarySecondary, AtaNode::SlaveMaster,
                         AtaNode::Lun));

namespace ScsiNode {
inline constexpr Field<UINT16> Pun{4, u"Pun"};
inline constexpr Field<UINT16> Lun{6, u"Lun"};
inline constexpr UINT16 Size = 8;
inline constexpr FixedLayout Layout = MakeLayout(MESSAGING_DEVICE_PATH, MSG_SCSI_DP, Size,
                                                 u"Scsi(0x%x,0x%x)", InText(Pun), InText(Lun));
} // namespace ScsiNode
static_assert(FieldsFill(ScsiNode::Size, ScsiNode::Pun, ScsiNode::Lun));

namespace FibreNode {
inline constexpr Field<UINT32> Reserved{4, u"Reserved"};
inline constexpr Field<UINT64> WWN{8, u"WWN"};
inline constexpr Field<UINT64> Lun{16, u"Lun"};
inline constexpr UINT16 Size = 24;
inline constexpr FixedLayout Layout = MakeLayout(MESSAGING_DEVICE_PATH, MSG_FIBRECHANNEL_DP, Size,
                                                 u"Fibre(0x%lx,0x%lx)", InText(WWN), InText(Lun));
} // namespace FibreNode
static_assert(FieldsFill(FibreNode::Size, FibreNode::Reserved, FibreNode::WWN, FibreNode::Lun));

namespace I1394Node {
inline constexpr Field<UINT32> Reserved{4, u"Reserved"};
inline constexpr Field<UINT64> Guid{8, u"Guid"};
inline constexpr UINT16 Size = 16;
inline constexpr FixedLayout Layout =
    MakeLayout(MESSAGING_DEVICE_PATH, MSG_1394_DP, Size, u"I1394(%016lx)",
               InText(Guid, FieldConversion::Hex64));
} // namespace I1394Node
static_assert(FieldsFill(I1394Node::Size, I1394Node::Reserved, I1394Node::Guid));

namespace UsbNode {
inline constexpr Field<UINT8> ParentPortNumber{4, u"ParentPortNumber"};
inline constexpr Field<UINT8> InterfaceNumber{5, u"InterfaceNumber"};
inline constexpr UINT16 Size = 6;
inline constexpr FixedLayout Layout =
    MakeLayout(MESSAGING_DEVICE_PATH, MSG_USB_DP, Size, u"USB(0x%x,0x%x)", InText(ParentPortNumber),
               InText(InterfaceNumber));
} // namespace UsbNode
static_assert(FieldsFill(UsbNode::Size, UsbNode::ParentPortNumber, UsbNode::InterfaceNumber));

namespace I2ONode {
inline constexpr Field<UINT32> Tid{4, u"Tid"};
inline constexpr UINT16 Size = 8;
inline constexpr FixedLayout Layout =
    MakeLayout(MESSAGING_DEVICE_PATH, MSG_I2O_DP, Size, u"I2O(0x%x)", InText(Tid));
} // namespace I2ONode
static_assert(FieldsFill(I2ONode::Size, I2ONode::Tid));

namespace InfinibandNode {
inline constexpr Field<UINT32> ResourceFlags{4, u"ResourceFlags"};
inline constexpr Field<EFI_GUID> PortGid{8}; // in GUID form
inline constexpr Field<UINT64> ServiceId{24, u"ServiceId"};
inline constexpr Field<UINT64> TargetPortId{32, u"TargetPortId"};
inline constexpr Field<UINT64> DeviceId{40, u"DeviceId"};
inline constexpr UINT16 Size = 48;
inline constexpr FixedLayout Layout =
    MakeLayout(MESSAGING_DEVICE_PATH, MSG_INFINIBAND_DP, Size,
               u"Infiniband(0x%x,%g,0x%lx,0x%lx,0x%lx)", InText(ResourceFlags), InText(PortGid),
               InText(ServiceId), InText(TargetPortId), InText(DeviceId));
} // namespace InfinibandNode
static_assert(FieldsFill(InfinibandNode::Size, InfinibandNode::ResourceFlags,
                         InfinibandNode::PortGid, InfinibandNode::ServiceId,
                         InfinibandNode::TargetPortId, InfinibandNode::DeviceId));

// Vendor messaging kinds with a fixed GUID at VendorNode::Guid.
namespace TerminalNode {
inline constexpr Field<EFI_GUID> Guid{4};
inline constexpr UINT16 Size = 20;
} // namespace TerminalNode
static_assert(FieldsFill(TerminalNode::Size, TerminalNode::Guid));

namespace UartFlowControlNode {
inline constexpr Field<EFI_GUID> Guid{4};
inline constexpr Field<UINT32> FlowControlMap{20, u"FlowControlMap"};
inline constexpr UINT16 Size = 24;
inline constexpr UINT32 Hardware = 1;
inline constexpr UINT32 XonXoff = 2;
} // namespace UartFlowControlNode
static_assert(FieldsFill(UartFlowControlNode::Size, UartFlowControlNode::Guid,
                         UartFlowControlNode::FlowControlMap));

namespace SasNode {
inline constexpr Field<EFI_GUID> Guid{4};
inline constexpr Field<UINT32> Reserved{20, u"Reserved"};
inline constexpr Field<UINT64> SasAddress{24, u"SasAddress"};
inline constexpr Field<UINT64> Lun{32, u"Lun"};
inline constexpr Field<UINT16> DeviceTopology{40, u"DeviceTopology"};
inline constexpr Field<UINT16> RelativeTargetPort{42, u"RelativeTargetPort"};
inline constexpr UINT16 Size = 44;
} // namespace SasNode
static_assert(FieldsFill(SasNode::Size, SasNode::Guid, SasNode::Reserved, SasNode::SasAddress,
                         SasNode::Lun, SasNode::DeviceTopology, SasNode::RelativeTargetPort));

namespace MacAddrNode {
inline constexpr Field<ByteArray<32>> MacAddress{4};
inline constexpr UINT16 MacAddressSize = MacAddress.Width;
inline constexpr Field<UINT8> IfType{36, u"IfType"};
inline constexpr UINT16 Size = 37;
inline constexpr UINT16 EthernetAddressSize = 6;
// The address bytes the text holds: six for the Ethernet-style interface
// types 0 and 1, the whole field for any other.
constexpr UINT16 AddressSize(UINT8 Type) {
  return Type <= 1 ? EthernetAddressSize : MacAddressSize;
}
} // namespace MacAddrNode
static_assert(FieldsFill(MacAddrNode::Size, MacAddrNode::MacAddress, MacAddrNode::IfType));

namespace Ipv4Node {
inline constexpr Field<EFI_IPv4_ADDRESS> LocalIpAddress{4};
inline constexpr Field<EFI_IPv4_ADDRESS> RemoteIpAddress{8};
inline constexpr Field<UINT16> LocalPort{12, u"LocalPort"};
inline constexpr Field<UINT16> RemotePort{14, u"RemotePort"};
inline constexpr Field<UINT16> Protocol{16, u"Protocol"};
inline constexpr Field<UINT8> StaticIpAddress{18, u"StaticIpAddress"};
inline constexpr Field<EFI_IPv4_ADDRESS> GatewayIpAddress{19}; // only when Length is Size
inline constexpr Field<EFI_IPv4_ADDRESS> SubnetMask{23};       // only when Length is Size
inline constexpr UINT16 ShortSize = GatewayIpAddress.Offset;   // without gateway and mask
inline constexpr UINT16 Size = 27;
} // namespace Ipv4Node
static_assert(FieldsFill(Ipv4Node::Size, Ipv4Node::LocalIpAddress, Ipv4Node::RemoteIpAddress,
                         Ipv4Node::LocalPort, Ipv4Node::RemotePort, Ipv4Node::Protocol,
                         Ipv4Node::StaticIpAddress, Ipv4Node::GatewayIpAddress,
                         Ipv4Node::SubnetMask));

namespace Ipv6Node {
inline constexpr Field<EFI_IPv6_ADDRESS> LocalIpAddress{4};
inline constexpr Field<EFI_IPv6_ADDRESS> RemoteIpAddress{20};
inline constexpr Field<UINT16> LocalPort{36, u"LocalPort"};
inline constexpr Field<UINT16> RemotePort{38, u"RemotePort"};
inline constexpr Field<UINT16> Protocol{40, u"Protocol"};
inline constexpr Field<UINT8> IpAddressOrigin{42, u"IpAddressOrigin"};
inline constexpr Field<UINT8> PrefixLength{43, u"PrefixLength"}; // only when Length is Size
inline constexpr Field<EFI_IPv6_ADDRESS> GatewayIpAddress{44};   // only when Length is Size
inline constexpr UINT16 ShortSize = PrefixLength.Offset; // without prefix length and gateway
inline constexpr UINT16 Size = 60;
} // namespace Ipv6Node
static_assert(FieldsFill(Ipv6Node::Size, Ipv6Node::LocalIpAddress, Ipv6Node::RemoteIpAddress,
                         Ipv6Node::LocalPort, Ipv6Node::RemotePort, Ipv6Node::Protocol,
                         Ipv6Node::IpAddressOrigin, Ipv6Node::PrefixLength,
                         Ipv6Node::GatewayIpAddress));

namespace UartNode {
inline constexpr Field<UINT32> Reserved{4, u"Reserved"};
inline constexpr Field<UINT64> BaudRate{8, u"BaudRate"}; // 0 default
inline constexpr Field<UINT8> DataBits{16, u"DataBits"}; // 0 default
inline constexpr Field<UINT8> Parity{17, u"Parity"};     // 0 D, 1 N, 2 E, 3 O, 4 M, 5 S
inline constexpr Field<UINT8> StopBits{18, u"StopBits"}; // 0 D, 1 one, 2 one and a half, 3 two
inline constexpr UINT16 Size = 19;
} // namespace UartNode
static_assert(FieldsFill(UartNode::Size, UartNode::Reserved, UartNode::BaudRate, UartNode::DataBits,
                         UartNode::Parity, UartNode::StopBits));

namespace UsbClassNode {
inline constexpr Field<UINT16> VendorId{4, u"VendorId"};
inline constexpr Field<UINT16> ProductId{6, u"ProductId"};
inline constexpr Field<UINT8> DeviceClass{8, u"DeviceClass"};
inline constexpr Field<UINT8> DeviceSubClass{9, u"DeviceSubClass"};
inline constexpr Field<UINT8> DeviceProtocol{10, u"DeviceProtocol"};
inline constexpr UINT16 Size = 11;
} // namespace UsbClassNode
static_assert(FieldsFill(UsbClassNode::Size, UsbClassNode::VendorId, UsbClassNode::ProductId,
                         UsbClassNode::DeviceClass, UsbClassNode::DeviceSubClass,
                         UsbClassNode::DeviceProtocol));

// Class codes fixed by the USB class keywords.
namespace UsbClassCode {
inline constexpr UINT8 Audio = 0x01;
inline constexpr UINT8 CdcControl = 0x02;
inline constexpr UINT8 Hid = 0x03;
inline constexpr UINT8 Image = 0x06;
inline constexpr UINT8 Printer = 0x07;
inline constexpr UINT8 MassStorage = 0x08;
inline constexpr UINT8 Hub = 0x09;
inline constexpr UINT8 CdcData = 0x0A;
inline constexpr UINT8 SmartCard = 0x0B;
inline constexpr UINT8 Video = 0x0E;
inline constexpr UINT8 Diagnostic = 0xDC;
inline constexpr UINT8 Wireless = 0xE0;
inline constexpr UINT8 ApplicationSpecific = 0xFE;
// Subclasses of ApplicationSpecific.
inline constexpr UINT8 DeviceFirmwareUpdate = 0x01;
inline constexpr UINT8 IrdaBridge = 0x02;
inline constexpr UINT8 TestAndMeasurement = 0x03;
} // namespace UsbClassCode

namespace UsbWwidNode {
inline constexpr Field<UINT16> InterfaceNumber{4, u"InterfaceNumber"};
inline constexpr Field<UINT16> VendorId{6, u"VendorId"};
inline constexpr Field<UINT16> ProductId{8, u"ProductId"};
inline constexpr UINT16 SerialNumber = ProductId.End(); // (Length - 10) / 2 CHAR16, no terminator
inline constexpr UINT16 MinSize = SerialNumber;
} // namespace UsbWwidNode

namespace LogicalUnitNode {
inline constexpr Field<UINT8> Lun{4, u"Lun"};
inline constexpr UINT16 Size = 5;
inline constexpr FixedLayout Layout =
    MakeLayout(MESSAGING_DEVICE_PATH, MSG_DEVICE_LOGICAL_UNIT_DP, Size, u"Unit(0x%x)", InText(Lun));
} // namespace LogicalUnitNode
static_assert(FieldsFill(LogicalUnitNode::Size, LogicalUnitNode::Lun));

namespace SataNode {
inline constexpr Field<UINT16> HBAPortNumber{4, u"HBAPortNumber"};
inline constexpr Field<UINT16> PortMultiplierPortNumber{6, u"PortMultiplierPortNumber"};
inline constexpr Field<UINT16> Lun{8, u"Lun"};
inline constexpr UINT16 Size = 10;
inline constexpr FixedLayout Layout = MakeLayout(
    MESSAGING_DEVICE_PATH, MSG_SATA_DP, Size, u"Sata(0x%x,0x%x,0x%x)", InText(HBAPortNumber),
    InText(PortMultiplierPortNumber, FieldConversion::NumberOrOnes), InText(Lun));
} // namespace SataNode
static_assert(FieldsFill(SataNode::Size, SataNode::HBAPortNumber,
                         SataNode::PortMultiplierPortNumber, SataNode::Lun));

namespace IscsiNode {
inline constexpr Field<UINT16> NetworkProtocol{4, u"NetworkProtocol"}; // 0 TCP
inline constexpr Field<UINT16> LoginOption{6, u"LoginOption"};         // flags below
inline constexpr Field<BigEndian64> Lun{8, u"Lun"};
inline constexpr Field<UINT16> TargetPortalGroupTag{16, u"TargetPortalGroupTag"};
inline constexpr UINT16 iSCSITargetName =
    TargetPortalGroupTag.End();                        // 8-bit string, then a zero byte
inline constexpr UINT16 MinSize = iSCSITargetName + 1; // empty target name
// LoginOption bits.
inline constexpr UINT16 HeaderDigestCrc32c = 0x0002;
inline constexpr UINT16 DataDigestCrc32c = 0x0008;
inline constexpr UINT16 AuthenticationNone = 0x0800;
inline constexpr UINT16 AuthenticationChapUni = 0x1000;
} // namespace IscsiNode

namespace VlanNode {
inline constexpr Field<UINT16> VlanId{4, u"VlanId"};
inline constexpr UINT16 Size = 6;
inline constexpr FixedLayout Layout =
    MakeLayout(MESSAGING_DEVICE_PATH, MSG_VLAN_DP, Size, u"Vlan(%d)", InText(VlanId));
} // namespace VlanNode
static_assert(FieldsFill(VlanNode::Size, VlanNode::VlanId));

namespace FibreExNode {
inline constexpr Field<UINT32> Reserved{4, u"Reserved"};
inline constexpr Field<BigEndian64> WWN{8, u"WWN"};
inline constexpr Field<BigEndian64> Lun{16, u"Lun"};
inline constexpr UINT16 Size = 24;
inline constexpr FixedLayout Layout =
    MakeLayout(MESSAGING_DEVICE_PATH, MSG_FIBRECHANNELEX_DP, Size, u"FibreEx(0x%016lx,0x%016lx)",
               InText(WWN), InText(Lun));
} // namespace FibreExNode
static_assert(FieldsFill(FibreExNode::Size, FibreExNode::Reserved, FibreExNode::WWN,
                         FibreExNode::Lun));

namespace SasExNode {
inline constexpr Field<BigEndian64> SasAddress{4, u"SasAddress"};
inline constexpr Field<BigEndian64> Lun{12, u"Lun"};
inline constexpr Field<UINT16> DeviceTopology{20, u"DeviceTopology"};
inline constexpr Field<UINT16> RelativeTargetPort{22, u"RelativeTargetPort"};
inline constexpr UINT16 Size = 24;
} // namespace SasExNode
static_assert(FieldsFill(SasExNode::Size, SasExNode::SasAddress, SasExNode::Lun,
                         SasExNode::DeviceTopology, SasExNode::RelativeTargetPort));

// DeviceTopology word of the SAS and SasEx nodes.
namespace SasTopology {
inline constexpr UINT16 InfoMask = 0x000F; // 0 none, 1 bay 0, 2 bay number in bits 8-15
inline constexpr UINT16 NoTopology = 0x0000;
inline constexpr UINT16 DriveBayZero = 0x0001;
inline constexpr UINT16 DriveBayInHighByte = 0x0002;
inline constexpr UINT16 Sata = 0x0010;     // clear: SAS
inline constexpr UINT16 External = 0x0020; // clear: internal
inline constexpr UINT16 Expanded = 0x0040; // clear: direct
inline constexpr UINT16 Undefined = 0x0080;
inline constexpr int LocationShift = 5;
inline constexpr int ConnectionShift = 6;
inline constexpr int DriveBayShift = 8; // drive bay number minus 1
// The numbers the text's location, connection and drive bay give: one bit,
// two bits, and a bay whose number minus 1 fills the high byte.
inline constexpr NumberRange Location = {u"Location", External >> LocationShift};
inline constexpr NumberRange Connection = {u"Connection",
                                           (Expanded | Undefined) >> ConnectionShift};
inline constexpr NumberRange DriveBay = {u"DriveBay", (0xFFFF >> DriveBayShift) + 1};
} // namespace SasTopology

namespace NvmeNode {
inline constexpr Field<UINT32> NamespaceId{4, u"NamespaceId"};
inline constexpr Field<ByteArray<8>> EUI64{8}; // the text's first byte at offset 15
inline constexpr UINT16 Size = 16;
} // namespace NvmeNode
static_assert(FieldsFill(NvmeNode::Size, NvmeNode::NamespaceId, NvmeNode::EUI64));

namespace UriNode {
inline constexpr UINT16 Uri = 4; // Length - 4 8-bit characters, no terminator
inline constexpr UINT16 MinSize = 4;
} // namespace UriNode

namespace UfsNode {
inline constexpr Field<UINT8> Pun{4, u"Pun"};
inline constexpr Field<UINT8> Lun{5, u"Lun"};
inline constexpr UINT16 Size = 6;
inline constexpr FixedLayout Layout = MakeLayout(MESSAGING_DEVICE_PATH, MSG_UFS_DP, Size,
                                                 u"UFS(0x%x,0x%x)", InText(Pun), InText(Lun));
} // namespace UfsNode
static_assert(FieldsFill(UfsNode::Size, UfsNode::Pun, UfsNode::Lun));

// SD and eMMC slots share one layout.
namespace SlotNode {
inline constexpr Field<UINT8> SlotNumber{4, u"SlotNumber"};
inline constexpr UINT16 Size = 5;
inline constexpr FixedLayout SdLayout =
    MakeLayout(MESSAGING_DEVICE_PATH, MSG_SD_DP, Size, u"SD(0x%x)", InText(SlotNumber));
inline constexpr FixedLayout EmmcLayout =
    MakeLayout(MESSAGING_DEVICE_PATH, MSG_EMMC_DP, Size, u"eMMC(0x%x)", InText(SlotNumber));
} // namespace SlotNode
static_assert(FieldsFill(SlotNode::Size, SlotNode::SlotNumber));

namespace BluetoothNode {
inline constexpr Field<ByteArray<6>> BD_ADDR{4}; // in text order
inline constexpr UINT16 BdAddrSize = BD_ADDR.Width;
inline constexpr UINT16 Size = 10;
inline constexpr FixedLayout Layout =
    MakeLayout(MESSAGING_DEVICE_PATH, MSG_BLUETOOTH_DP, Size,
               u"Bluetooth(%02x%02x%02x%02x%02x%02x)", InText(BD_ADDR));
} // namespace BluetoothNode
static_assert(FieldsFill(BluetoothNode::Size, BluetoothNode::BD_ADDR));

namespace WiFiNode {
inline constexpr Field<ByteArray<32>> SSId{4}; // zero-filled, no terminator when full
inline constexpr UINT16 SSIdSize = SSId.Width;
inline constexpr UINT16 Size = 36;
} // namespace WiFiNode
static_assert(FieldsFill(WiFiNode::Size, WiFiNode::SSId));

namespace BluetoothLeNode {
inline constexpr Field<ByteArray<6>> BD_ADDR{4}; // in text order
inline constexpr UINT16 BdAddrSize = BD_ADDR.Width;
inline constexpr Field<UINT8> AddressType{10, u"AddressType"};
inline constexpr UINT16 Size = 11;
inline constexpr FixedLayout Layout = MakeLayout(MESSAGING_DEVICE_PATH, MSG_BLUETOOTH_LE_DP, Size,
                                                 u"BluetoothLE(%02x%02x%02x%02x%02x%02x,0x%02x)",
                                                 InText(BD_ADDR), InText(AddressType));
} // namespace BluetoothLeNode
static_assert(FieldsFill(BluetoothLeNode::Size, BluetoothLeNode::BD_ADDR,
                         BluetoothLeNode::AddressType));

namespace DnsNode {
inline constexpr Field<UINT8> IsIPv6{4, u"IsIPv6"};
inline constexpr Field<EFI_IP_ADDRESS> DnsServerIp{5}; // each, to the end of the node
inline constexpr UINT16 EntrySize = DnsServerIp.Width;
inline constexpr UINT16 MinSize = DnsServerIp.Offset;
} // namespace DnsNode

// ---------------------------------------------------------------------------
// Media nodes, Type 0x04.

namespace HardDriveNode {
inline constexpr Field<UINT32> PartitionNumber{4, u"PartitionNumber"};
inline constexpr Field<UINT64> PartitionStart{8, u"PartitionStart"};
inline constexpr Field<UINT64> PartitionSize{16, u"PartitionSize"};
inline constexpr Field<ByteArray<16>> Signature{24};
inline constexpr UINT16 SignatureSize = Signature.Width;
// SignatureType 1: a 32-bit disk signature in the first bytes of Signature.
inline constexpr Field<UINT32> DiskSignature{Signature.Offset, u"Signature"};
inline constexpr Field<UINT8> MBRType{40, u"MBRType"};
inline constexpr Field<UINT8> SignatureType{41, u"SignatureType"};
inline constexpr UINT16 Size = 42;
// MBRType and SignatureType values.
inline constexpr UINT8 MbrPartitionTable = 1;
inline constexpr UINT8 GptPartitionTable = 2;
inline constexpr UINT8 NoSignature = 0;
inline constexpr UINT8 MbrSignature = 1;
inline constexpr UINT8 GuidSignature = 2;
} // namespace HardDriveNode
static_assert(FieldsFill(HardDriveNode::Size, HardDriveNode::PartitionNumber,
                         HardDriveNode::PartitionStart, HardDriveNode::PartitionSize,
                         HardDriveNode::Signature, HardDriveNode::MBRType,
                         HardDriveNode::SignatureType));

namespace CdromNode {
inline constexpr Field<UINT32> BootEntry{4, u"BootEntry"};
inline constexpr Field<UINT64> PartitionStart{8, u"PartitionStart"};
inline constexpr Field<UINT64> PartitionSize{16, u"PartitionSize"};
inline constexpr UINT16 Size = 24;
inline constexpr FixedLayout Layout =
    MakeLayout(MEDIA_DEVICE_PATH, MEDIA_CDROM_DP, Size, u"CDROM(0x%x,0x%lx,0x%lx)",
               InText(BootEntry), InText(PartitionStart), InText(PartitionSize));
} // namespace CdromNode
static_assert(FieldsFill(CdromNode::Size, CdromNode::BootEntry, CdromNode::PartitionStart,
                         CdromNode::PartitionSize));

namespace FilePathNode {
inline constexpr UINT16 PathName = 4; // CHAR16 string ending in a NUL code unit
inline constexpr UINT16 MinSize = 6;  // empty path: the NUL alone
} // namespace FilePathNode

namespace MediaProtocolNode {
inline constexpr Field<EFI_GUID> Protocol{4};
inline constexpr UINT16 Size = 20;
inline constexpr FixedLayout Layout =
    MakeLayout(MEDIA_DEVICE_PATH, MEDIA_PROTOCOL_DP, Size, u"Media(%g)", InText(Protocol));
} // namespace MediaProtocolNode
static_assert(FieldsFill(MediaProtocolNode::Size, MediaProtocolNode::Protocol));

namespace FvFileNode {
inline constexpr Field<EFI_GUID> FvFileName{4};
inline constexpr UINT16 Size = 20;
inline constexpr FixedLayout Layout =
    MakeLayout(MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP, Size, u"FvFile(%g)", InText(FvFileName));
} // namespace FvFileNode
static_assert(FieldsFill(FvFileNode::Size, FvFileNode::FvFileName));

namespace FvNode {
inline constexpr Field<EFI_GUID> FvName{4};
inline constexpr UINT16 Size = 20;
inline constexpr FixedLayout Layout =
    MakeLayout(MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_VOL_DP, Size, u"Fv(%g)", InText(FvName));
} // namespace FvNode
static_assert(FieldsFill(FvNode::Size, FvNode::FvName));

namespace OffsetNode {
inline constexpr Field<UINT32> Reserved{4, u"Reserved"};
inline constexpr Field<UINT64> StartingOffset{8, u"StartingOffset"};
inline constexpr Field<UINT64> EndingOffset{16, u"EndingOffset"};
inline constexpr UINT16 Size = 24;
inline constexpr FixedLayout Layout =
    MakeLayout(MEDIA_DEVICE_PATH, MEDIA_RELATIVE_OFFSET_RANGE_DP, Size, u"Offset(0x%lx,0x%lx)",
               InText(StartingOffset), InText(EndingOffset));
} // namespace OffsetNode
static_assert(FieldsFill(OffsetNode::Size, OffsetNode::Reserved, OffsetNode::StartingOffset,
                         OffsetNode::EndingOffset));

namespace RamDiskNode {
inline constexpr Field<UINT64> StartingAddress{4, u"StartingAddress"}; // unaligned
inline constexpr Field<UINT64> EndingAddress{12, u"EndingAddress"};    // unaligned
inline constexpr Field<EFI_GUID> TypeGuid{20};
inline constexpr Field<UINT16> Instance{36, u"Instance"};
inline constexpr UINT16 Size = 38;
inline constexpr FixedLayout Layout =
    MakeLayout(MEDIA_DEVICE_PATH, MEDIA_RAM_DISK_DP, Size, u"RamDisk(0x%lx,0x%lx,%d,%g)",
               InText(StartingAddress), InText(EndingAddress), InText(Instance), InText(TypeGuid));
} // namespace RamDiskNode
static_assert(FieldsFill(RamDiskNode::Size, RamDiskNode::StartingAddress,
                         RamDiskNode::EndingAddress, RamDiskNode::TypeGuid, RamDiskNode::Instance));

// ---------------------------------------------------------------------------
// BBS nodes, Type 0x05.

namespace BbsNode {
inline constexpr Field<UINT16> DeviceType{4, u"DeviceType"};
inline constexpr Field<UINT16> StatusFlag{6, u"StatusFlag"};
inline constexpr UINT16 Description = StatusFlag.End(); // 8-bit string, then a zero byte
inline constexpr UINT16 MinSize = Description + 1;      // empty description
// DeviceType values with a word of their own.
inline constexpr UINT16 Floppy = 1;
inline constexpr UINT16 HardDisk = 2;
inline constexpr UINT16 Cdrom = 3;
inline constexpr UINT16 Pcmcia = 4;
inline constexpr UINT16 Usb = 5;
inline constexpr UINT16 Network = 6;
} // namespace BbsNode

// ---------------------------------------------------------------------------
// Generic node: SubType from the text, Length - 4 opaque bytes.

namespace GenericNode {
inline constexpr Field<UINT8> Type{0, u"Type"};       // the header's
inline constexpr Field<UINT8> SubType{1, u"SubType"}; // the header's
inline constexpr UINT16 Data = 4;
inline constexpr UINT16 MinSize = 4;
} // namespace GenericNode

// ---------------------------------------------------------------------------
// The kinds whose text is exactly their layout's keyword and fields, in both
// directions: the renderer and the parser of each come from its layout.

inline constexpr const FixedLayout *TextLayouts[] = {
    &PciNode::Layout,           &PcCardNode::Layout,    &MemoryMappedNode::Layout,
    &ControllerNode::Layout,    &BmcNode::Layout,       &ScsiNode::Layout,
    &FibreNode::Layout,         &FibreExNode::Layout,   &I1394Node::Layout,
    &UsbNode::Layout,           &I2ONode::Layout,       &InfinibandNode::Layout,
    &LogicalUnitNode::Layout,   &SataNode::Layout,      &VlanNode::Layout,
    &UfsNode::Layout,           &SlotNode::SdLayout,    &SlotNode::EmmcLayout,
    &MediaProtocolNode::Layout, &FvFileNode::Layout,    &FvNode::Layout,
    &OffsetNode::Layout,        &BluetoothNode::Layout, &BluetoothLeNode::Layout,
};

constexpr bool LayoutsAreConsistent() {
  for (const FixedLayout *Layout : TextLayouts)
    if (!LayoutIsConsistent(*Layout))
      return false;
  // Parsed from their layouts, rendered with texts of their own (a display
  // form, the RAM disk kind keywords): NodeKinds.h.
  return LayoutIsConsistent(CdromNode::Layout) && LayoutIsConsistent(RamDiskNode::Layout);
}
static_assert(LayoutsAreConsistent(), "every layout field inside its node, one directive each");
