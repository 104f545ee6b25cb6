// SPDX-License-Identifier: MIT
// The node kind catalogue of the text direction: one row per kind with its
// Length rule and its renderer, and the generic names of the node types.
// The kinds of TextLayouts get their rows from their layouts; the rest are
// written here, each with the renderer of its own.
#include "base/IndexList.h"
#include "devicepath/DevicePathNodes.h"
#include "devicepath/totext/KindIndex.h"
#include "devicepath/totext/NodeFieldText.h"
#include "devicepath/totext/NodeRenderers.h"

namespace {

template <const FixedLayout *Layout>
VOID RenderFixed(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, *Layout);
}

constexpr NodeToTextEntry OwnRenderers[] = {
    {HARDWARE_DEVICE_PATH, HW_VENDOR_DP, FitVendor, VendorNode::MinSize, 0, RenderVendorNode},
    {ACPI_DEVICE_PATH, ACPI_DP, FitExact, AcpiHidNode::Size, 0, RenderAcpi},
    {ACPI_DEVICE_PATH, ACPI_EXTENDED_DP, FitAcpiEx, AcpiExNode::MinSize, 0, RenderAcpiEx},
    {ACPI_DEVICE_PATH, ACPI_ADR_DP, FitAcpiAdr, AcpiAdrNode::MinSize, 0, RenderAcpiAdr},
    {MESSAGING_DEVICE_PATH, MSG_ATAPI_DP, FitExact, AtaNode::Size, 0, RenderAta},
    {MESSAGING_DEVICE_PATH, MSG_SASEX_DP, FitExact, SasExNode::Size, 0, RenderSasEx},
    {MESSAGING_DEVICE_PATH, MSG_NVME_NAMESPACE_DP, FitExact, NvmeNode::Size, 0, RenderNvme},
    {MESSAGING_DEVICE_PATH, MSG_USB_WWID_DP, FitUsbWwid, UsbWwidNode::MinSize, 0, RenderUsbWwid},
    {MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP, FitExact, UsbClassNode::Size, 0, RenderUsbClass},
    {MESSAGING_DEVICE_PATH, MSG_MAC_ADDR_DP, FitExact, MacAddrNode::Size, 0, RenderMac},
    {MESSAGING_DEVICE_PATH, MSG_IPv4_DP, FitExactOrLong, Ipv4Node::Size, Ipv4Node::ShortSize,
     RenderIpv4},
    {MESSAGING_DEVICE_PATH, MSG_IPv6_DP, FitExactOrLong, Ipv6Node::Size, Ipv6Node::ShortSize,
     RenderIpv6},
    {MESSAGING_DEVICE_PATH, MSG_UART_DP, FitExact, UartNode::Size, 0, RenderUart},
    {MESSAGING_DEVICE_PATH, MSG_VENDOR_DP, FitVendor, VendorNode::MinSize, 0, RenderVendorNode},
    {MESSAGING_DEVICE_PATH, MSG_ISCSI_DP, FitIscsi, IscsiNode::MinSize, 0, RenderIscsi},
    {MESSAGING_DEVICE_PATH, MSG_DNS_DP, FitDns, DnsNode::MinSize, 0, RenderDns},
    {MESSAGING_DEVICE_PATH, MSG_URI_DP, FitAtLeast, UriNode::MinSize, 0, RenderUri},
    {MESSAGING_DEVICE_PATH, MSG_BLUETOOTH_DP, FitExact, BluetoothNode::Size, 0, RenderBluetooth},
    {MESSAGING_DEVICE_PATH, MSG_WIFI_DP, FitExact, WiFiNode::Size, 0, RenderWiFi},
    {MESSAGING_DEVICE_PATH, MSG_BLUETOOTH_LE_DP, FitExact, BluetoothLeNode::Size, 0,
     RenderBluetoothLe},
    {MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, FitExact, HardDriveNode::Size, 0, RenderHardDrive},
    {MEDIA_DEVICE_PATH, MEDIA_CDROM_DP, FitExact, CdromNode::Size, 0, RenderCdrom},
    {MEDIA_DEVICE_PATH, MEDIA_VENDOR_DP, FitVendor, VendorNode::MinSize, 0, RenderVendorNode},
    {MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, FitFilePath, FilePathNode::MinSize, 0, RenderFilePath},
    {MEDIA_DEVICE_PATH, MEDIA_RAM_DISK_DP, FitExact, RamDiskNode::Size, 0, RenderRamDisk},
    {BBS_DEVICE_PATH, BBS_BBS_DP, FitBbs, BbsNode::MinSize, 0, RenderBbs},
    {END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE, FitExact, NodeHeaderSize, 0,
     RenderEndInstance},
};

constexpr UINTN LayoutRows = ArrayLength(TextLayouts);
constexpr UINTN KindRows = LayoutRows + ArrayLength(OwnRenderers);

struct Catalogue {
  NodeToTextEntry Rows[KindRows + 1]; // the last all zero
};

template <UINTN... I>
constexpr Catalogue BuildCatalogue(IndexList<I...>) {
  Catalogue Built = {{{TextLayouts[I]->Type, TextLayouts[I]->SubType, FitExact,
                       TextLayouts[I]->Size, 0, RenderFixed<TextLayouts[I]>}...}};
  for (UINTN J = 0; J < ArrayLength(OwnRenderers); ++J)
    Built.Rows[LayoutRows + J] = OwnRenderers[J];
  return Built;
}

constexpr Catalogue Kinds = BuildCatalogue(MakeIndexList<LayoutRows>());
constexpr KindIndex Renderers = KindIndex::Build(Kinds.Rows, KindRows);

// No kind appears twice, and the index reaches every row: each kind is the
// one row a lookup of its Type and SubType finds.
constexpr bool EveryRowReachedAndOnce() {
  for (UINTN I = 0; I < KindRows; ++I)
    for (UINTN J = I + 1; J < KindRows; ++J)
      if (Kinds.Rows[I].Type == Kinds.Rows[J].Type &&
          Kinds.Rows[I].SubType == Kinds.Rows[J].SubType)
        return false;
  return Renderers.Reaches(Kinds.Rows, KindRows);
}
static_assert(EveryRowReachedAndOnce(), "one row per kind, every row found by its kind");

// The end-of-path node ends the walk and has no row; every other kind
// without a row is rendered in the generic form.
constexpr bool EndOfPathHasNoRow() {
  for (UINTN I = 0; I < KindRows; ++I)
    if (Kinds.Rows[I].Type == END_DEVICE_PATH_TYPE &&
        Kinds.Rows[I].SubType == END_ENTIRE_DEVICE_PATH_SUBTYPE)
      return false;
  return true;
}
static_assert(EndOfPathHasNoRow());

} // namespace

extern const UINTN NodeToTextEntryCount = KindRows;
extern const NodeToTextEntry *const NodeToTextTable = Kinds.Rows;

namespace {

constexpr NodeTypeNameEntry TypeNames[] = {
    {HARDWARE_DEVICE_PATH, u"HardwarePath"}, {ACPI_DEVICE_PATH, u"AcpiPath"},
    {MESSAGING_DEVICE_PATH, u"Msg"},         {MEDIA_DEVICE_PATH, u"MediaPath"},
    {BBS_DEVICE_PATH, u"BbsPath"},           {0, nullptr},
};

// One name for each node type from hardware to BBS, in Type order.
constexpr bool OneNamePerType() {
  for (UINTN I = 0; I + 1 < ArrayLength(TypeNames); ++I)
    if (TypeNames[I].Type != HARDWARE_DEVICE_PATH + I)
      return false;
  return TypeNames[ArrayLength(TypeNames) - 2].Type == BBS_DEVICE_PATH;
}
static_assert(OneNamePerType(), "one generic name per node type");

} // namespace

extern const UINTN NodeTypeNameEntryCount = ArrayLength(TypeNames) - 1;
extern const NodeTypeNameEntry *const NodeTypeNameTable = TypeNames;

const NodeToTextEntry *FindNodeKind(UINT8 Type, UINT8 SubType) {
  return Renderers.Find(Kinds.Rows, Type, SubType);
}
