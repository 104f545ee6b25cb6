// SPDX-License-Identifier: MIT
// Renderers of the media nodes (Type 0x04) with a text of their own: hard
// drives, CD-ROMs, file paths and RAM disks. The vendor media node has its
// own file; protocol, firmware volume and file, and offset range nodes
// render from their layouts.
#include "base/IndexList.h"
#include "base/Pool.h"
#include "devicepath/KeywordFamilies.h"
#include "devicepath/totext/NodeFieldText.h"
#include "devicepath/totext/NodeRenderers.h"
#include "platform/ServiceTables.h"

namespace {

// The end of the hard drive text, after the signature.
constexpr FixedLayout PartitionRange =
    MakeLayout(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, HardDriveNode::Size, u"0x%lx,0x%lx)",
               InText(HardDriveNode::PartitionStart), InText(HardDriveNode::PartitionSize));
static_assert(LayoutIsConsistent(PartitionRange));

constexpr FixedLayout CdromDisplay = MakeLayout(MEDIA_DEVICE_PATH, MEDIA_CDROM_DP, CdromNode::Size,
                                                u"CDROM(0x%x)", InText(CdromNode::BootEntry));
static_assert(LayoutIsConsistent(CdromDisplay));

constexpr FormatSplit RamDiskKindSplit(UINTN I) {
  return LayoutSplit(RamDiskKinds[I].Layout);
}

constexpr auto RamDiskKindPieces =
    SplitEach<RamDiskKindSplit>(MakeIndexList<ArrayLength(RamDiskKinds)>());

} // namespace

VOID RenderHardDrive(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT32 PartitionNumber = ReadUnaligned32(Bytes + HardDriveNode::PartitionNumber);
  const UINT8 SignatureType = Bytes[HardDriveNode::SignatureType];
  const UINT8 *Signature = Bytes + HardDriveNode::Signature;

  switch (SignatureType) {
  case HardDriveNode::MbrSignature:
    AppendFormat<u"HD(%u,%s,0x%08x,">(Buffer, PartitionNumber, u"MBR", ReadUnaligned32(Signature));
    break;
  case HardDriveNode::GuidSignature:
    AppendFormat<u"HD(%u,%s,%g,">(Buffer, PartitionNumber, u"GPT", Signature);
    break;
  default:
    AppendFormat<u"HD(%u,%d,0,">(Buffer, PartitionNumber, SignatureType);
    break;
  }
  // MBRType has no place in the text.
  AppendLayoutFields<&PartitionRange>(Buffer, Node);
}

VOID RenderCdrom(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                 BOOLEAN) {
  if (DisplayOnly)
    AppendLayoutFields<&CdromDisplay>(Buffer, Node);
  else
    AppendLayoutFields<&CdromNode::Layout>(Buffer, Node);
}

VOID RenderFilePath(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *Name = NodeBytes(Node) + FilePathNode::PathName;
  if (reinterpret_cast<UINTN>(Name) % alignof(CHAR16) == 0) {
    AppendFormat<u"%s">(Buffer, reinterpret_cast<const CHAR16 *>(Name));
    return;
  }
  // The engine reads the name as CHAR16 units, which a node at an odd
  // address does not hold at their natural alignment: format an aligned,
  // terminated copy of the node's characters instead.
  const UINT16 Length = NodeLength(Node);
  const UINTN Count = Length < FilePathNode::MinSize ? 0 : (Length - FilePathNode::PathName) / 2;
  auto *Copy = static_cast<CHAR16 *>(
      PoolAllocateTerminatedCopy(Count * sizeof(CHAR16), Name, sizeof(CHAR16)));
  if (Copy == nullptr) {
    Buffer->Lost = 1; // the name could not be had: the text lacks it
    return;
  }
  AppendFormat<u"%s">(Buffer, Copy);
  gBS->FreePool(Copy);
}

VOID RenderRamDisk(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *TypeGuid = NodeBytes(Node) + RamDiskNode::TypeGuid;
  for (UINTN I = 0; I < ArrayLength(RamDiskKinds); ++I) {
    if (GuidFieldEquals(TypeGuid, *RamDiskKinds[I].TypeGuid)) {
      AppendNodeFields(Buffer, Node, RamDiskKinds[I].Layout, RamDiskKindPieces.Pieces[I]);
      return;
    }
  }
  AppendLayoutFields<&RamDiskNode::Layout>(Buffer, Node);
}
