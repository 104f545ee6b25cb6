// Media keywords (Type 0x04): partitions, vendor and protocol nodes,
// firmware volumes and files, offset ranges and RAM disks.
#include "devicepath/fromtext/NodeParsers.h"

namespace {

using FC = FieldConversion;

constexpr FixedNodeLayout CdromLayout = {MEDIA_DEVICE_PATH,
                                         MEDIA_CDROM_DP,
                                         CdromNode::Size,
                                         3,
                                         {{CdromNode::BootEntry, 4, FC::Number},
                                          {CdromNode::PartitionStart, 8, FC::Number64},
                                          {CdromNode::PartitionSize, 8, FC::Number64}}};

constexpr FixedNodeLayout MediaLayout = {MEDIA_DEVICE_PATH,
                                         MEDIA_PROTOCOL_DP,
                                         MediaProtocolNode::Size,
                                         1,
                                         {{MediaProtocolNode::Protocol, 16, FC::Guid}}};

constexpr FixedNodeLayout FvLayout = {
    MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_VOL_DP, FvNode::Size, 1, {{FvNode::FvName, 16, FC::Guid}}};

constexpr FixedNodeLayout FvFileLayout = {MEDIA_DEVICE_PATH,
                                          MEDIA_PIWG_FW_FILE_DP,
                                          FvFileNode::Size,
                                          1,
                                          {{FvFileNode::FvFileName, 16, FC::Guid}}};

constexpr FixedNodeLayout OffsetLayout = {
    MEDIA_DEVICE_PATH,
    MEDIA_RELATIVE_OFFSET_RANGE_DP,
    OffsetNode::Size,
    2,
    {{OffsetNode::StartingOffset, 8, FC::Number64}, {OffsetNode::EndingOffset, 8, FC::Number64}}};

// RamDisk takes its disk type from the fourth parameter; the named RAM disk
// keywords use the first three rules only and fix the type themselves.
constexpr FixedNodeLayout RamDiskLayout = {MEDIA_DEVICE_PATH,
                                           MEDIA_RAM_DISK_DP,
                                           RamDiskNode::Size,
                                           4,
                                           {{RamDiskNode::StartingAddress, 8, FC::Number64},
                                            {RamDiskNode::EndingAddress, 8, FC::Number64},
                                            {RamDiskNode::Instance, 2, FC::Number},
                                            {RamDiskNode::TypeGuid, 16, FC::Guid}}};

constexpr FixedNodeLayout FixedTypeRamDiskLayout = {
    RamDiskLayout.Type,
    RamDiskLayout.SubType,
    RamDiskLayout.Length,
    3,
    {RamDiskLayout.Fields[0], RamDiskLayout.Fields[1], RamDiskLayout.Fields[2]}};

EFI_DEVICE_PATH_PROTOCOL *ParseFixedTypeRamDisk(CHAR16 *Text, const EFI_GUID &TypeGuid) {
  EFI_DEVICE_PATH_PROTOCOL *Node = ParseFixedLayoutNode(Text, FixedTypeRamDiskLayout);
  if (Node != nullptr)
    WriteGuid(NodeBytes(Node) + RamDiskNode::TypeGuid, TypeGuid);
  return Node;
}

} // namespace

EFI_DEVICE_PATH_PROTOCOL *ParseHD(CHAR16 *Text) {
  CHAR16 *Cursor = Text;
  const CHAR16 *NumberText = NextParam(&Cursor);
  const CHAR16 *FormatText = NextParam(&Cursor);
  const CHAR16 *SignatureText = NextParam(&Cursor);
  const CHAR16 *StartText = NextParam(&Cursor);
  const CHAR16 *SizeText = NextParam(&Cursor);

  EFI_DEVICE_PATH_PROTOCOL *Node =
      CreateNode(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, HardDriveNode::Size);
  if (Node == nullptr)
    return nullptr;
  UINT8 *Bytes = NodeBytes(Node);
  WriteUnaligned32(Bytes + HardDriveNode::PartitionNumber,
                   static_cast<UINT32>(TextToUintn(NumberText)));
  if (ParamEquals(FormatText, u"MBR")) {
    Bytes[HardDriveNode::MBRType] = HardDriveNode::MbrPartitionTable;
    Bytes[HardDriveNode::SignatureType] = HardDriveNode::MbrSignature;
    WriteUnaligned32(Bytes + HardDriveNode::Signature,
                     static_cast<UINT32>(TextToUintn(SignatureText)));
  } else if (ParamEquals(FormatText, u"GPT")) {
    Bytes[HardDriveNode::MBRType] = HardDriveNode::GptPartitionTable;
    Bytes[HardDriveNode::SignatureType] = HardDriveNode::GuidSignature;
    StoreGuidText(Bytes + HardDriveNode::Signature, SignatureText);
  } else {
    // Any other format is the signature type as a number, with no signature.
    Bytes[HardDriveNode::SignatureType] = static_cast<UINT8>(TextToUintn(FormatText));
  }
  UINT64 Value = 0;
  TextToUint64(StartText, &Value);
  WriteUnaligned64(Bytes + HardDriveNode::PartitionStart, Value);
  TextToUint64(SizeText, &Value);
  WriteUnaligned64(Bytes + HardDriveNode::PartitionSize, Value);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *ParseCDROM(CHAR16 *Text) {
  return ParseFixedLayoutNode(Text, CdromLayout);
}

EFI_DEVICE_PATH_PROTOCOL *ParseVenMedia(CHAR16 *Text) {
  return ParseVendorNode(Text, MEDIA_DEVICE_PATH, MEDIA_VENDOR_DP);
}

EFI_DEVICE_PATH_PROTOCOL *ParseMedia(CHAR16 *Text) {
  return ParseFixedLayoutNode(Text, MediaLayout);
}

EFI_DEVICE_PATH_PROTOCOL *ParseFv(CHAR16 *Text) {
  return ParseFixedLayoutNode(Text, FvLayout);
}

EFI_DEVICE_PATH_PROTOCOL *ParseFvFile(CHAR16 *Text) {
  return ParseFixedLayoutNode(Text, FvFileLayout);
}

EFI_DEVICE_PATH_PROTOCOL *ParseOffset(CHAR16 *Text) {
  return ParseFixedLayoutNode(Text, OffsetLayout);
}

EFI_DEVICE_PATH_PROTOCOL *ParseRamDisk(CHAR16 *Text) {
  return ParseFixedLayoutNode(Text, RamDiskLayout);
}

EFI_DEVICE_PATH_PROTOCOL *ParseVirtualDisk(CHAR16 *Text) {
  return ParseFixedTypeRamDisk(Text, EFI_VIRTUAL_DISK_GUID);
}

EFI_DEVICE_PATH_PROTOCOL *ParseVirtualCD(CHAR16 *Text) {
  return ParseFixedTypeRamDisk(Text, EFI_VIRTUAL_CD_GUID);
}

EFI_DEVICE_PATH_PROTOCOL *ParsePersistentVirtualDisk(CHAR16 *Text) {
  return ParseFixedTypeRamDisk(Text, EFI_PERSISTENT_VIRTUAL_DISK_GUID);
}

EFI_DEVICE_PATH_PROTOCOL *ParsePersistentVirtualCD(CHAR16 *Text) {
  return ParseFixedTypeRamDisk(Text, EFI_PERSISTENT_VIRTUAL_CD_GUID);
}
