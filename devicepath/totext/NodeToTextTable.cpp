// The node-to-text dispatch table and the generic names of the node types.
#include "devicepath/DevicePathNodes.h"
#include "devicepath/KindIndex.h"
#include "devicepath/totext/NodeRenderers.h"

extern constexpr NodeToTextEntry NodeToTextTable[NodeToTextEntryCount + 1] = {
    {HARDWARE_DEVICE_PATH, HW_PCI_DP, RenderPci},
    {HARDWARE_DEVICE_PATH, HW_PCCARD_DP, RenderPcCard},
    {HARDWARE_DEVICE_PATH, HW_MEMMAP_DP, RenderMemoryMapped},
    {HARDWARE_DEVICE_PATH, HW_VENDOR_DP, RenderVendorNode},
    {HARDWARE_DEVICE_PATH, HW_CONTROLLER_DP, RenderController},
    {HARDWARE_DEVICE_PATH, HW_BMC_DP, RenderBmc},
    {ACPI_DEVICE_PATH, ACPI_DP, RenderAcpi},
    {ACPI_DEVICE_PATH, ACPI_EXTENDED_DP, RenderAcpiEx},
    {ACPI_DEVICE_PATH, ACPI_ADR_DP, RenderAcpiAdr},
    {MESSAGING_DEVICE_PATH, MSG_ATAPI_DP, RenderAta},
    {MESSAGING_DEVICE_PATH, MSG_SCSI_DP, RenderScsi},
    {MESSAGING_DEVICE_PATH, MSG_FIBRECHANNEL_DP, RenderFibre},
    {MESSAGING_DEVICE_PATH, MSG_FIBRECHANNELEX_DP, RenderFibreEx},
    {MESSAGING_DEVICE_PATH, MSG_SASEX_DP, RenderSasEx},
    {MESSAGING_DEVICE_PATH, MSG_NVME_NAMESPACE_DP, RenderNvme},
    {MESSAGING_DEVICE_PATH, MSG_UFS_DP, RenderUfs},
    {MESSAGING_DEVICE_PATH, MSG_SD_DP, RenderSd},
    {MESSAGING_DEVICE_PATH, MSG_EMMC_DP, RenderEmmc},
    {MESSAGING_DEVICE_PATH, MSG_1394_DP, Render1394},
    {MESSAGING_DEVICE_PATH, MSG_USB_DP, RenderUsb},
    {MESSAGING_DEVICE_PATH, MSG_USB_WWID_DP, RenderUsbWwid},
    {MESSAGING_DEVICE_PATH, MSG_DEVICE_LOGICAL_UNIT_DP, RenderUnit},
    {MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP, RenderUsbClass},
    {MESSAGING_DEVICE_PATH, MSG_SATA_DP, RenderSata},
    {MESSAGING_DEVICE_PATH, MSG_I2O_DP, RenderI2O},
    {MESSAGING_DEVICE_PATH, MSG_MAC_ADDR_DP, RenderMac},
    {MESSAGING_DEVICE_PATH, MSG_IPv4_DP, RenderIpv4},
    {MESSAGING_DEVICE_PATH, MSG_IPv6_DP, RenderIpv6},
    {MESSAGING_DEVICE_PATH, MSG_INFINIBAND_DP, RenderInfiniband},
    {MESSAGING_DEVICE_PATH, MSG_UART_DP, RenderUart},
    {MESSAGING_DEVICE_PATH, MSG_VENDOR_DP, RenderVendorNode},
    {MESSAGING_DEVICE_PATH, MSG_ISCSI_DP, RenderIscsi},
    {MESSAGING_DEVICE_PATH, MSG_VLAN_DP, RenderVlan},
    {MESSAGING_DEVICE_PATH, MSG_DNS_DP, RenderDns},
    {MESSAGING_DEVICE_PATH, MSG_URI_DP, RenderUri},
    {MESSAGING_DEVICE_PATH, MSG_BLUETOOTH_DP, RenderBluetooth},
    {MESSAGING_DEVICE_PATH, MSG_WIFI_DP, RenderWiFi},
    {MESSAGING_DEVICE_PATH, MSG_BLUETOOTH_LE_DP, RenderBluetoothLe},
    {MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, RenderHardDrive},
    {MEDIA_DEVICE_PATH, MEDIA_CDROM_DP, RenderCdrom},
    {MEDIA_DEVICE_PATH, MEDIA_VENDOR_DP, RenderVendorNode},
    {MEDIA_DEVICE_PATH, MEDIA_PROTOCOL_DP, RenderMediaProtocol},
    {MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, RenderFilePath},
    {MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_VOL_DP, RenderFv},
    {MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP, RenderFvFile},
    {MEDIA_DEVICE_PATH, MEDIA_RELATIVE_OFFSET_RANGE_DP, RenderOffset},
    {MEDIA_DEVICE_PATH, MEDIA_RAM_DISK_DP, RenderRamDisk},
    {BBS_DEVICE_PATH, BBS_BBS_DP, RenderBbs},
    {END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE, RenderEndInstance},
    {0, 0, nullptr},
};

extern constexpr NodeTypeNameEntry NodeTypeNameTable[NodeTypeNameEntryCount + 1] = {
    {HARDWARE_DEVICE_PATH, u"HardwarePath"}, {ACPI_DEVICE_PATH, u"AcpiPath"},
    {MESSAGING_DEVICE_PATH, u"Msg"},         {MEDIA_DEVICE_PATH, u"MediaPath"},
    {BBS_DEVICE_PATH, u"BbsPath"},           {0, nullptr},
};

namespace {

// No node type is 0, so the terminator is the first entry of Type 0 (its
// Renderer is NULL; a function address is not a constant the sanitizer
// builds can compare).
constexpr UINTN DispatchEntries() {
  UINTN Count = 0;
  while (Count <= NodeToTextEntryCount && NodeToTextTable[Count].Type != 0)
    ++Count;
  return Count;
}

constexpr UINTN TypeNameEntries() {
  UINTN Count = 0;
  while (Count <= NodeTypeNameEntryCount && NodeTypeNameTable[Count].Name != nullptr)
    ++Count;
  return Count;
}

} // namespace

static_assert(DispatchEntries() == NodeToTextEntryCount,
              "one dispatch entry per node kind, then the terminator");
static_assert(TypeNameEntries() == NodeTypeNameEntryCount, "one generic name per node type");

namespace {
constexpr KindIndex Renderers = KindIndex::Build(NodeToTextTable, NodeToTextEntryCount);
} // namespace

static_assert(Renderers.Reaches(NodeToTextTable, NodeToTextEntryCount),
              "every dispatch entry reachable through the index");

NodeRenderer FindNodeRenderer(UINT8 Type, UINT8 SubType) {
  const NodeToTextEntry *Found = Renderers.Find(NodeToTextTable, Type, SubType);
  return Found == nullptr ? nullptr : Found->Renderer;
}
