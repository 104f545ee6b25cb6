/*
 * Decides whether a node's Length suits its Type and SubType, so that code reading the node's
 * fields stays inside its bytes. A compile-time table gives a kind its rule and sizes, and an
 * index built over that table finds the row. NodeFitsItsKind settles the fixed lengths itself,
 * then applies the least Length, and only then lets a rule's helper look at the content. That
 * order matters, because the helpers read at offsets which the least Length has to cover first.
 * The table is constant and nothing here changes the node.
 */
#include "devicepath/NodeFit.h"

#include "devicepath/KindIndex.h"

namespace {

// The first two rules compare Length for equality; for the rest Size is a lower bound, tested
// before the rule's own condition.
enum FitRule : UINT8 {
  FitExact,       // Length == Size
  FitExactOrLong, // Length == ShortSize or Length == Size (IPv4, IPv6)
  FitAtLeast,     // Length >= Size
  FitVendor,      // >= 20; shortcut texts of messaging vendor nodes read more
  FitAcpiEx,      // >= 19, the three strings terminated inside the node
  FitAcpiAdr,     // >= 8, whole 4-byte entries
  FitUsbWwid,     // >= 10, even
  FitIscsi,       // >= 19, the target name terminated inside the node
  FitDns,         // >= 5, whole 16-byte entries
  FitFilePath,    // >= 6, even, the CHAR16 path terminated inside the node
  FitBbs,         // >= 9, the description terminated inside the node
};

// ShortSize counts only under FitExactOrLong; the other rules ignore it and their rows hold 0.
struct FitEntry {
  UINT8 Type;
  UINT8 SubType;
  FitRule Rule;
  UINT16 Size;
  UINT16 ShortSize;
};

// A kind left out of this table is accepted at any Length from the header up, so a kind whose
// reader expects more bytes needs a row here.
constexpr FitEntry FitTable[] = {
    {HARDWARE_DEVICE_PATH, HW_PCI_DP, FitExact, PciNode::Size, 0},
    {HARDWARE_DEVICE_PATH, HW_PCCARD_DP, FitExact, PcCardNode::Size, 0},
    {HARDWARE_DEVICE_PATH, HW_MEMMAP_DP, FitExact, MemoryMappedNode::Size, 0},
    {HARDWARE_DEVICE_PATH, HW_VENDOR_DP, FitVendor, VendorNode::MinSize, 0},
    {HARDWARE_DEVICE_PATH, HW_CONTROLLER_DP, FitExact, ControllerNode::Size, 0},
    {HARDWARE_DEVICE_PATH, HW_BMC_DP, FitExact, BmcNode::Size, 0},
    {ACPI_DEVICE_PATH, ACPI_DP, FitExact, AcpiHidNode::Size, 0},
    {ACPI_DEVICE_PATH, ACPI_EXTENDED_DP, FitAcpiEx, AcpiExNode::MinSize, 0},
    {ACPI_DEVICE_PATH, ACPI_ADR_DP, FitAcpiAdr, AcpiAdrNode::MinSize, 0},
    {MESSAGING_DEVICE_PATH, MSG_ATAPI_DP, FitExact, AtaNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_SCSI_DP, FitExact, ScsiNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_FIBRECHANNEL_DP, FitExact, FibreNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_FIBRECHANNELEX_DP, FitExact, FibreExNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_SASEX_DP, FitExact, SasExNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_NVME_NAMESPACE_DP, FitExact, NvmeNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_UFS_DP, FitExact, UfsNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_SD_DP, FitExact, SlotNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_EMMC_DP, FitExact, SlotNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_1394_DP, FitExact, I1394Node::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_USB_DP, FitExact, UsbNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_USB_WWID_DP, FitUsbWwid, UsbWwidNode::MinSize, 0},
    {MESSAGING_DEVICE_PATH, MSG_DEVICE_LOGICAL_UNIT_DP, FitExact, LogicalUnitNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP, FitExact, UsbClassNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_SATA_DP, FitExact, SataNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_I2O_DP, FitExact, I2ONode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_MAC_ADDR_DP, FitExact, MacAddrNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_IPv4_DP, FitExactOrLong, Ipv4Node::Size, Ipv4Node::ShortSize},
    {MESSAGING_DEVICE_PATH, MSG_IPv6_DP, FitExactOrLong, Ipv6Node::Size, Ipv6Node::ShortSize},
    {MESSAGING_DEVICE_PATH, MSG_INFINIBAND_DP, FitExact, InfinibandNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_UART_DP, FitExact, UartNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_VENDOR_DP, FitVendor, VendorNode::MinSize, 0},
    {MESSAGING_DEVICE_PATH, MSG_ISCSI_DP, FitIscsi, IscsiNode::MinSize, 0},
    {MESSAGING_DEVICE_PATH, MSG_VLAN_DP, FitExact, VlanNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_DNS_DP, FitDns, DnsNode::MinSize, 0},
    {MESSAGING_DEVICE_PATH, MSG_URI_DP, FitAtLeast, UriNode::MinSize, 0},
    {MESSAGING_DEVICE_PATH, MSG_BLUETOOTH_DP, FitExact, BluetoothNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_WIFI_DP, FitExact, WiFiNode::Size, 0},
    {MESSAGING_DEVICE_PATH, MSG_BLUETOOTH_LE_DP, FitExact, BluetoothLeNode::Size, 0},
    {MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, FitExact, HardDriveNode::Size, 0},
    {MEDIA_DEVICE_PATH, MEDIA_CDROM_DP, FitExact, CdromNode::Size, 0},
    {MEDIA_DEVICE_PATH, MEDIA_VENDOR_DP, FitVendor, VendorNode::MinSize, 0},
    {MEDIA_DEVICE_PATH, MEDIA_PROTOCOL_DP, FitExact, MediaProtocolNode::Size, 0},
    {MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, FitFilePath, FilePathNode::MinSize, 0},
    {MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_VOL_DP, FitExact, FvNode::Size, 0},
    {MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP, FitExact, FvFileNode::Size, 0},
    {MEDIA_DEVICE_PATH, MEDIA_RELATIVE_OFFSET_RANGE_DP, FitExact, OffsetNode::Size, 0},
    {MEDIA_DEVICE_PATH, MEDIA_RAM_DISK_DP, FitExact, RamDiskNode::Size, 0},
    {BBS_DEVICE_PATH, BBS_BBS_DP, FitBbs, BbsNode::MinSize, 0},
    {END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE, FitExact, NodeHeaderSize, 0},
};

constexpr UINTN FitEntryCount = sizeof(FitTable) / sizeof(FitTable[0]);
constexpr KindIndex Fits = KindIndex::Build(FitTable, FitEntryCount);
// A row the index cannot find would be treated as a kind without a rule and its node accepted, so
// this stops the build instead.
static_assert(Fits.Reaches(FitTable, FitEntryCount), "every fit rule reachable through the index");

// Returns NULL for a kind without a row, which the caller takes as "no rule".
const FitEntry *FindFit(UINT8 Type, UINT8 SubType) {
  return Fits.Find(FitTable, Type, SubType);
}

// Index just past the zero byte of the 8-bit string at Start, or 0 when the
// string runs to End without one.
UINTN PastAsciiString(const UINT8 *Node, UINTN Start, UINTN End) {
  // End is exclusive, and a Start at or past it reads nothing and gives 0.
  for (UINTN I = Start; I < End; ++I)
    if (Node[I] == 0)
      return I + 1;
  // 0 cannot be mistaken for a position, since a found terminator gives at least Start + 1.
  return 0;
}

BOOLEAN AcpiExStringsFit(const UINT8 *Node, UINT16 Length) {
  UINTN Next = AcpiExNode::HIDSTR;
  // Each search starts where the last string ended. Three empty strings from offset 16 move Next
  // to 17, 18 and 19, which is why 19 bytes is the least Length. Bytes after the third terminator
  // are accepted.
  for (int I = 0; I < 3; ++I) {
    Next = PastAsciiString(Node, Next, Length);
    if (Next == 0)
      return false;
  }
  return true;
}

BOOLEAN WidePathFits(const UINT8 *Node, UINT16 Length) {
  // Testing I + 1 keeps both bytes of the pair inside the node. Stepping by 2 keeps to character
  // boundaries: in 41 00 00 01 the two zeros belong to different characters and do not end the
  // path.
  for (UINTN I = FilePathNode::PathName; I + 1 < Length; I += 2)
    if (Node[I] == 0 && Node[I + 1] == 0)
      return true;
  return false;
}

BOOLEAN VendorShortcutFits(const UINT8 *Node, UINT16 Length, BOOLEAN AllowShortcuts) {
  // Without shortcuts, or for hardware and media vendor nodes, the least Length the caller has
  // already checked is enough.
  if (!AllowShortcuts || Node[0] != MESSAGING_DEVICE_PATH)
    return true;
  // The 16 GUID bytes lie within the 20 that the caller's least Length test guarantees.
  const UINT8 *Guid = Node + VendorNode::Guid;
  // These two GUIDs select texts that read fields beyond the GUID, so the node must be long enough
  // for them; a longer one also passes.
  if (GuidFieldEquals(Guid, DEVICE_PATH_MESSAGING_UART_FLOW_CONTROL))
    return Length >= UartFlowControlNode::Size;
  if (GuidFieldEquals(Guid, DEVICE_PATH_MESSAGING_SAS))
    return Length >= SasNode::Size;
  return true;
}

} // namespace

// Node must have Length readable bytes. The Length passed in is what is judged; the one stored in
// the header is not read here.
BOOLEAN NodeFitsItsKind(const UINT8 *Node, UINT16 Length, BOOLEAN AllowShortcuts) {
  // Comes first because the lookup reads Node[0] and Node[1].
  if (Length < NodeHeaderSize)
    return false;
  if (const FitEntry *Found = FindFit(Node[0], Node[1])) {
    const FitEntry &Entry = *Found;
    if (Entry.Rule == FitExact)
      return Length == Entry.Size;
    if (Entry.Rule == FitExactOrLong)
      return Length == Entry.Size || Length == Entry.ShortSize;
    // From here Size is a minimum. This also keeps the subtractions below from going negative and
    // the string searches starting inside the node.
    if (Length < Entry.Size)
      return false;
    switch (Entry.Rule) {
    case FitVendor:
      return VendorShortcutFits(Node, Length, AllowShortcuts);
    case FitAcpiEx:
      return AcpiExStringsFit(Node, Length);
    case FitAcpiAdr:
      // With entries from offset 4, a Length of 12 leaves 8 bytes, two entries, and fits; 10
      // leaves 6 and is refused.
      return (Length - AcpiAdrNode::ADR) % AcpiAdrNode::AdrSize == 0;
    case FitUsbWwid:
      return Length % 2 == 0;
    case FitIscsi:
      return PastAsciiString(Node, IscsiNode::iSCSITargetName, Length) != 0;
    case FitDns:
      // No entries at all is allowed: Length 5 leaves 0. Length 37 leaves 32, two addresses, while
      // 30 leaves 25 and is refused.
      return (Length - DnsNode::DnsServerIp) % DnsNode::EntrySize == 0;
    case FitFilePath:
      // The parity test is needed as well, since the search would accept a stray last byte after
      // the terminator.
      return Length % 2 == 0 && WidePathFits(Node, Length);
    case FitBbs:
      return PastAsciiString(Node, BbsNode::Description, Length) != 0;
    // FitAtLeast ends here, its minimum already met.
    default:
      return true;
    }
  }
  // A kind without an entry has no renderer; the generic form reads only
  // Length bytes.
  return true;
}
