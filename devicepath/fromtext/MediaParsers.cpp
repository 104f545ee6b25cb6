// SPDX-License-Identifier: MIT
// Media keywords (Type 0x04) with a parser of their own: hard drive
// partitions and vendor media nodes, and the node of the RAM disk kind
// keywords; CD-ROMs, protocols, firmware volumes and files, offset ranges
// and RamDisk parse by their layouts. Then the legacy boot keyword (Type
// 0x05).
#include "devicepath/KeywordFamilies.h"
#include "devicepath/fromtext/NodeParsers.h"

EFI_DEVICE_PATH_PROTOCOL *ParseRamDiskOfType(CHAR16 *Text, const FixedLayout &Layout,
                                             const EFI_GUID &TypeGuid) {
  EFI_DEVICE_PATH_PROTOCOL *Node = ParseFixedLayoutNode(Text, Layout);
  if (Node != nullptr)
    WriteGuid(NodeBytes(Node) + RamDiskNode::TypeGuid, TypeGuid);
  return Node;
}

VOID FillHD(UINT8 *Bytes, CHAR16 *const *Params) {
  WriteUnaligned32(Bytes + HardDriveNode::PartitionNumber,
                   NumberFor(Params[HdNumberText], HardDriveNode::PartitionNumber));
  if (ParamEquals(Params[HdFormatText], u"MBR")) {
    Bytes[HardDriveNode::MBRType] = HardDriveNode::MbrPartitionTable;
    Bytes[HardDriveNode::SignatureType] = HardDriveNode::MbrSignature;
    WriteUnaligned32(Bytes + HardDriveNode::DiskSignature,
                     NumberFor(Params[HdSignatureText], HardDriveNode::DiskSignature));
  } else if (ParamEquals(Params[HdFormatText], u"GPT")) {
    Bytes[HardDriveNode::MBRType] = HardDriveNode::GptPartitionTable;
    Bytes[HardDriveNode::SignatureType] = HardDriveNode::GuidSignature;
    StoreGuidText(Bytes + HardDriveNode::Signature, Params[HdSignatureText]);
  } else {
    // Any other format is the signature type as a number, with no signature.
    Bytes[HardDriveNode::SignatureType] =
        NumberFor(Params[HdFormatText], HardDriveNode::SignatureType);
    NoteUnreadParam(Params[HdSignatureText]);
  }
  UINT64 Value = 0;
  TextToUint64(Params[HdStartText], &Value);
  WriteUnaligned64(Bytes + HardDriveNode::PartitionStart, Value);
  TextToUint64(Params[HdSizeText], &Value);
  WriteUnaligned64(Bytes + HardDriveNode::PartitionSize, Value);
}

namespace {

UINT16 TextToBbsDeviceType(const CHAR16 *Text) {
  for (UINT16 Index = 0; Index < ArrayLength(BbsDeviceWords); ++Index)
    if (ParamEquals(Text, BbsDeviceWords[Index]))
      return static_cast<UINT16>(BbsNode::Floppy + Index);
  return NumberFor(Text, BbsNode::DeviceType);
}

} // namespace

UINT16 SizeBBS(CHAR16 *const *Params) {
  return VariableNodeLength(BbsNode::MinSize, ParamLength(Params[BbsDescriptionText]));
}

VOID FillBBS(UINT8 *Bytes, CHAR16 *const *Params) {
  WriteUnaligned16(Bytes + BbsNode::DeviceType, TextToBbsDeviceType(Params[BbsTypeText]));
  // The description's zero byte is the node's last, left as allocated.
  const CHAR16 *Description = Params[BbsDescriptionText];
  StoreNarrowText(Bytes + BbsNode::Description, Description, ParamLength(Description));
  WriteUnaligned16(Bytes + BbsNode::StatusFlag,
                   NumberFor(Params[BbsFlagText], BbsNode::StatusFlag));
}
