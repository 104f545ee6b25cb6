// Device path node catalogue: the node header, type and subtype values, the
// byte offset of every field of every node kind the text library reads or
// writes, the standard GUIDs that tell kinds apart, and the end-of-path
// template. The byte-order and GUID field accessors are in base/.
//
// Node fields sit at arbitrary alignment, so they are never read through
// casts to packed structs: use the Read/WriteUnaligned helpers at the offsets
// below. In each per-kind namespace, Size is the fixed Length of the kind;
// MinSize is the Length of a variable-length kind whose variable part is
// empty, and that part starts at MinSize unless named otherwise.
#pragma once

#include "base/ByteOrder.h"
#include "base/GuidField.h"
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
inline constexpr UINT16 Function = 4; // UINT8
inline constexpr UINT16 Device = 5;   // UINT8; the text names Device first
inline constexpr UINT16 Size = 6;
} // namespace PciNode

namespace PcCardNode {
inline constexpr UINT16 FunctionNumber = 4; // UINT8
inline constexpr UINT16 Size = 5;
} // namespace PcCardNode

namespace MemoryMappedNode {
inline constexpr UINT16 MemoryType = 4;   // UINT32
inline constexpr UINT16 StartAddress = 8; // UINT64
inline constexpr UINT16 EndAddress = 16;  // UINT64
inline constexpr UINT16 Size = 24;
} // namespace MemoryMappedNode

// Vendor-defined node of the hardware, messaging and media types.
namespace VendorNode {
inline constexpr UINT16 Guid = 4;               // EFI_GUID
inline constexpr UINT16 VendorDefinedData = 20; // Length - 20 bytes, may be none
inline constexpr UINT16 MinSize = 20;
} // namespace VendorNode

namespace ControllerNode {
inline constexpr UINT16 ControllerNumber = 4; // UINT32
inline constexpr UINT16 Size = 8;
} // namespace ControllerNode

namespace BmcNode {
inline constexpr UINT16 InterfaceType = 4; // UINT8
inline constexpr UINT16 BaseAddress = 5;   // UINT64, unaligned
inline constexpr UINT16 Size = 13;
} // namespace BmcNode

// ---------------------------------------------------------------------------
// ACPI nodes, Type 0x02.

namespace AcpiHidNode {
inline constexpr UINT16 HID = 4; // UINT32, compressed EISA identifier
inline constexpr UINT16 UID = 8; // UINT32
inline constexpr UINT16 Size = 12;
} // namespace AcpiHidNode

// Expanded ACPI node: three 8-bit strings, each ending in a zero byte, back
// to back from HIDSTR in the order HIDSTR, UIDSTR, CIDSTR.
namespace AcpiExNode {
inline constexpr UINT16 HID = 4;      // UINT32
inline constexpr UINT16 UID = 8;      // UINT32
inline constexpr UINT16 CID = 12;     // UINT32, 0 for none
inline constexpr UINT16 HIDSTR = 16;  // first of the three strings
inline constexpr UINT16 MinSize = 19; // three empty strings
} // namespace AcpiExNode

namespace AcpiAdrNode {
inline constexpr UINT16 ADR = 4; // UINT32 each, (Length - 4) / 4 values
inline constexpr UINT16 AdrSize = 4;
inline constexpr UINT16 MinSize = 8; // one value
} // namespace AcpiAdrNode

// ---------------------------------------------------------------------------
// Messaging nodes, Type 0x03.

namespace AtaNode {
inline constexpr UINT16 PrimarySecondary = 4; // UINT8
inline constexpr UINT16 SlaveMaster = 5;      // UINT8
inline constexpr UINT16 Lun = 6;              // UINT16
inline constexpr UINT16 Size = 8;
} // namespace AtaNode

namespace ScsiNode {
inline constexpr UINT16 Pun = 4; // UINT16
inline constexpr UINT16 Lun = 6; // UINT16
inline constexpr UINT16 Size = 8;
} // namespace ScsiNode

namespace FibreNode {
inline constexpr UINT16 Reserved = 4; // UINT32
inline constexpr UINT16 WWN = 8;      // UINT64
inline constexpr UINT16 Lun = 16;     // UINT64
inline constexpr UINT16 Size = 24;
} // namespace FibreNode

namespace I1394Node {
inline constexpr UINT16 Reserved = 4; // UINT32
inline constexpr UINT16 Guid = 8;     // UINT64
inline constexpr UINT16 Size = 16;
} // namespace I1394Node

namespace UsbNode {
inline constexpr UINT16 ParentPortNumber = 4; // UINT8
inline constexpr UINT16 InterfaceNumber = 5;  // UINT8
inline constexpr UINT16 Size = 6;
} // namespace UsbNode

namespace I2ONode {
inline constexpr UINT16 Tid = 4; // UINT32
inline constexpr UINT16 Size = 8;
} // namespace I2ONode

namespace InfinibandNode {
inline constexpr UINT16 ResourceFlags = 4; // UINT32
inline constexpr UINT16 PortGid = 8;       // 16 bytes, GUID form
inline constexpr UINT16 ServiceId = 24;    // UINT64
inline constexpr UINT16 TargetPortId = 32; // UINT64
inline constexpr UINT16 DeviceId = 40;     // UINT64
inline constexpr UINT16 Size = 48;
} // namespace InfinibandNode

// Vendor messaging kinds with a fixed GUID at VendorNode::Guid.
namespace TerminalNode {
inline constexpr UINT16 Guid = 4;
inline constexpr UINT16 Size = 20;
} // namespace TerminalNode

namespace UartFlowControlNode {
inline constexpr UINT16 Guid = 4;
inline constexpr UINT16 FlowControlMap = 20; // UINT32
inline constexpr UINT16 Size = 24;
inline constexpr UINT32 Hardware = 1;
inline constexpr UINT32 XonXoff = 2;
} // namespace UartFlowControlNode

namespace SasNode {
inline constexpr UINT16 Guid = 4;
inline constexpr UINT16 Reserved = 20;           // UINT32
inline constexpr UINT16 SasAddress = 24;         // UINT64
inline constexpr UINT16 Lun = 32;                // UINT64
inline constexpr UINT16 DeviceTopology = 40;     // UINT16
inline constexpr UINT16 RelativeTargetPort = 42; // UINT16
inline constexpr UINT16 Size = 44;
} // namespace SasNode

namespace MacAddrNode {
inline constexpr UINT16 MacAddress = 4; // 32 bytes
inline constexpr UINT16 MacAddressSize = 32;
inline constexpr UINT16 IfType = 36; // UINT8
inline constexpr UINT16 Size = 37;
} // namespace MacAddrNode

namespace Ipv4Node {
inline constexpr UINT16 LocalIpAddress = 4;    // EFI_IPv4_ADDRESS
inline constexpr UINT16 RemoteIpAddress = 8;   // EFI_IPv4_ADDRESS
inline constexpr UINT16 LocalPort = 12;        // UINT16
inline constexpr UINT16 RemotePort = 14;       // UINT16
inline constexpr UINT16 Protocol = 16;         // UINT16
inline constexpr UINT16 StaticIpAddress = 18;  // UINT8
inline constexpr UINT16 GatewayIpAddress = 19; // EFI_IPv4_ADDRESS, only when Length is Size
inline constexpr UINT16 SubnetMask = 23;       // EFI_IPv4_ADDRESS, only when Length is Size
inline constexpr UINT16 ShortSize = 19;        // without gateway and mask
inline constexpr UINT16 Size = 27;
} // namespace Ipv4Node

namespace Ipv6Node {
inline constexpr UINT16 LocalIpAddress = 4;    // EFI_IPv6_ADDRESS
inline constexpr UINT16 RemoteIpAddress = 20;  // EFI_IPv6_ADDRESS
inline constexpr UINT16 LocalPort = 36;        // UINT16
inline constexpr UINT16 RemotePort = 38;       // UINT16
inline constexpr UINT16 Protocol = 40;         // UINT16
inline constexpr UINT16 IpAddressOrigin = 42;  // UINT8
inline constexpr UINT16 PrefixLength = 43;     // UINT8, only when Length is Size
inline constexpr UINT16 GatewayIpAddress = 44; // EFI_IPv6_ADDRESS, only when Length is Size
inline constexpr UINT16 ShortSize = 43;        // without prefix length and gateway
inline constexpr UINT16 Size = 60;
} // namespace Ipv6Node

namespace UartNode {
inline constexpr UINT16 Reserved = 4;  // UINT32
inline constexpr UINT16 BaudRate = 8;  // UINT64, 0 default
inline constexpr UINT16 DataBits = 16; // UINT8, 0 default
inline constexpr UINT16 Parity = 17;   // UINT8: 0 D, 1 N, 2 E, 3 O, 4 M, 5 S
inline constexpr UINT16 StopBits = 18; // UINT8: 0 D, 1 one, 2 one and a half, 3 two
inline constexpr UINT16 Size = 19;
} // namespace UartNode

namespace UsbClassNode {
inline constexpr UINT16 VendorId = 4;        // UINT16
inline constexpr UINT16 ProductId = 6;       // UINT16
inline constexpr UINT16 DeviceClass = 8;     // UINT8
inline constexpr UINT16 DeviceSubClass = 9;  // UINT8
inline constexpr UINT16 DeviceProtocol = 10; // UINT8
inline constexpr UINT16 Size = 11;
} // namespace UsbClassNode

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
inline constexpr UINT16 InterfaceNumber = 4; // UINT16
inline constexpr UINT16 VendorId = 6;        // UINT16
inline constexpr UINT16 ProductId = 8;       // UINT16
inline constexpr UINT16 SerialNumber = 10;   // (Length - 10) / 2 CHAR16, no terminator
inline constexpr UINT16 MinSize = 10;
} // namespace UsbWwidNode

namespace LogicalUnitNode {
inline constexpr UINT16 Lun = 4; // UINT8
inline constexpr UINT16 Size = 5;
} // namespace LogicalUnitNode

namespace SataNode {
inline constexpr UINT16 HBAPortNumber = 4;            // UINT16
inline constexpr UINT16 PortMultiplierPortNumber = 6; // UINT16
inline constexpr UINT16 Lun = 8;                      // UINT16
inline constexpr UINT16 Size = 10;
} // namespace SataNode

namespace IscsiNode {
inline constexpr UINT16 NetworkProtocol = 4;       // UINT16, 0 TCP
inline constexpr UINT16 LoginOption = 6;           // UINT16, flags below
inline constexpr UINT16 Lun = 8;                   // 8 bytes, big-endian
inline constexpr UINT16 TargetPortalGroupTag = 16; // UINT16
inline constexpr UINT16 iSCSITargetName = 18;      // 8-bit string, then a zero byte
inline constexpr UINT16 MinSize = 19;              // empty target name
// LoginOption bits.
inline constexpr UINT16 HeaderDigestCrc32c = 0x0002;
inline constexpr UINT16 DataDigestCrc32c = 0x0008;
inline constexpr UINT16 AuthenticationNone = 0x0800;
inline constexpr UINT16 AuthenticationChapUni = 0x1000;
} // namespace IscsiNode

namespace VlanNode {
inline constexpr UINT16 VlanId = 4; // UINT16
inline constexpr UINT16 Size = 6;
} // namespace VlanNode

namespace FibreExNode {
inline constexpr UINT16 Reserved = 4; // UINT32
inline constexpr UINT16 WWN = 8;      // 8 bytes, big-endian
inline constexpr UINT16 Lun = 16;     // 8 bytes, big-endian
inline constexpr UINT16 Size = 24;
} // namespace FibreExNode

namespace SasExNode {
inline constexpr UINT16 SasAddress = 4;          // 8 bytes, big-endian
inline constexpr UINT16 Lun = 12;                // 8 bytes, big-endian
inline constexpr UINT16 DeviceTopology = 20;     // UINT16
inline constexpr UINT16 RelativeTargetPort = 22; // UINT16
inline constexpr UINT16 Size = 24;
} // namespace SasExNode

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
} // namespace SasTopology

namespace NvmeNode {
inline constexpr UINT16 NamespaceId = 4; // UINT32
inline constexpr UINT16 EUI64 = 8;       // 8 bytes, the text's first byte at offset 15
inline constexpr UINT16 Size = 16;
} // namespace NvmeNode

namespace UriNode {
inline constexpr UINT16 Uri = 4; // Length - 4 8-bit characters, no terminator
inline constexpr UINT16 MinSize = 4;
} // namespace UriNode

namespace UfsNode {
inline constexpr UINT16 Pun = 4; // UINT8
inline constexpr UINT16 Lun = 5; // UINT8
inline constexpr UINT16 Size = 6;
} // namespace UfsNode

// SD and eMMC slots share one layout.
namespace SlotNode {
inline constexpr UINT16 SlotNumber = 4; // UINT8
inline constexpr UINT16 Size = 5;
} // namespace SlotNode

namespace BluetoothNode {
inline constexpr UINT16 BD_ADDR = 4; // 6 bytes, text order
inline constexpr UINT16 BdAddrSize = 6;
inline constexpr UINT16 Size = 10;
} // namespace BluetoothNode

namespace WiFiNode {
inline constexpr UINT16 SSId = 4; // 32 bytes, zero-filled, no terminator when full
inline constexpr UINT16 SSIdSize = 32;
inline constexpr UINT16 Size = 36;
} // namespace WiFiNode

namespace BluetoothLeNode {
inline constexpr UINT16 BD_ADDR = 4; // 6 bytes, text order
inline constexpr UINT16 BdAddrSize = 6;
inline constexpr UINT16 AddressType = 10; // UINT8
inline constexpr UINT16 Size = 11;
} // namespace BluetoothLeNode

namespace DnsNode {
inline constexpr UINT16 IsIPv6 = 4;      // UINT8
inline constexpr UINT16 DnsServerIp = 5; // EFI_IP_ADDRESS each, (Length - 5) / 16 entries
inline constexpr UINT16 EntrySize = 16;
inline constexpr UINT16 MinSize = 5;
} // namespace DnsNode

// ---------------------------------------------------------------------------
// Media nodes, Type 0x04.

namespace HardDriveNode {
inline constexpr UINT16 PartitionNumber = 4; // UINT32
inline constexpr UINT16 PartitionStart = 8;  // UINT64
inline constexpr UINT16 PartitionSize = 16;  // UINT64
inline constexpr UINT16 Signature = 24;      // 16 bytes
inline constexpr UINT16 SignatureSize = 16;
inline constexpr UINT16 MBRType = 40;       // UINT8
inline constexpr UINT16 SignatureType = 41; // UINT8
inline constexpr UINT16 Size = 42;
// MBRType and SignatureType values.
inline constexpr UINT8 MbrPartitionTable = 1;
inline constexpr UINT8 GptPartitionTable = 2;
inline constexpr UINT8 NoSignature = 0;
inline constexpr UINT8 MbrSignature = 1;
inline constexpr UINT8 GuidSignature = 2;
} // namespace HardDriveNode

namespace CdromNode {
inline constexpr UINT16 BootEntry = 4;      // UINT32
inline constexpr UINT16 PartitionStart = 8; // UINT64
inline constexpr UINT16 PartitionSize = 16; // UINT64
inline constexpr UINT16 Size = 24;
} // namespace CdromNode

namespace FilePathNode {
inline constexpr UINT16 PathName = 4; // CHAR16 string ending in a NUL code unit
inline constexpr UINT16 MinSize = 6;  // empty path: the NUL alone
} // namespace FilePathNode

namespace MediaProtocolNode {
inline constexpr UINT16 Protocol = 4; // EFI_GUID
inline constexpr UINT16 Size = 20;
} // namespace MediaProtocolNode

namespace FvFileNode {
inline constexpr UINT16 FvFileName = 4; // EFI_GUID
inline constexpr UINT16 Size = 20;
} // namespace FvFileNode

namespace FvNode {
inline constexpr UINT16 FvName = 4; // EFI_GUID
inline constexpr UINT16 Size = 20;
} // namespace FvNode

namespace OffsetNode {
inline constexpr UINT16 Reserved = 4;       // UINT32
inline constexpr UINT16 StartingOffset = 8; // UINT64
inline constexpr UINT16 EndingOffset = 16;  // UINT64
inline constexpr UINT16 Size = 24;
} // namespace OffsetNode

namespace RamDiskNode {
inline constexpr UINT16 StartingAddress = 4; // UINT64, unaligned
inline constexpr UINT16 EndingAddress = 12;  // UINT64, unaligned
inline constexpr UINT16 TypeGuid = 20;       // EFI_GUID
inline constexpr UINT16 Instance = 36;       // UINT16
inline constexpr UINT16 Size = 38;
} // namespace RamDiskNode

// ---------------------------------------------------------------------------
// BBS nodes, Type 0x05.

namespace BbsNode {
inline constexpr UINT16 DeviceType = 4;  // UINT16
inline constexpr UINT16 StatusFlag = 6;  // UINT16
inline constexpr UINT16 Description = 8; // 8-bit string, then a zero byte
inline constexpr UINT16 MinSize = 9;     // empty description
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
inline constexpr UINT16 Data = 4;
inline constexpr UINT16 MinSize = 4;
} // namespace GenericNode
