// Renderers of the media nodes (Type 0x04) other than the vendor media node.
#include "base/Pool.h"
#include "devicepath/totext/NodeFieldText.h"
#include "devicepath/totext/NodeRenderers.h"
#include "platform/ServiceTables.h"

namespace {

constexpr NodeFieldText PartitionRangeText = {
    u"0x%lx,0x%lx)",
    2,
    {{HardDriveNode::PartitionStart, FieldUint64}, {HardDriveNode::PartitionSize, FieldUint64}}};

constexpr NodeFieldText CdromDisplayText = {
    u"CDROM(0x%x)", 1, {{CdromNode::BootEntry, FieldUint32}}};

constexpr NodeFieldText CdromText = {u"CDROM(0x%x,0x%lx,0x%lx)",
                                     3,
                                     {{CdromNode::BootEntry, FieldUint32},
                                      {CdromNode::PartitionStart, FieldUint64},
                                      {CdromNode::PartitionSize, FieldUint64}}};

constexpr NodeFieldText MediaProtocolText = {
    u"Media(%g)", 1, {{MediaProtocolNode::Protocol, FieldGuid}}};

constexpr NodeFieldText FvFileText = {u"FvFile(%g)", 1, {{FvFileNode::FvFileName, FieldGuid}}};

constexpr NodeFieldText FvText = {u"Fv(%g)", 1, {{FvNode::FvName, FieldGuid}}};

constexpr NodeFieldText OffsetText = {
    u"Offset(0x%lx,0x%lx)",
    2,
    {{OffsetNode::StartingOffset, FieldUint64}, {OffsetNode::EndingOffset, FieldUint64}}};

constexpr NodeField RamDiskRange[] = {{RamDiskNode::StartingAddress, FieldUint64},
                                      {RamDiskNode::EndingAddress, FieldUint64},
                                      {RamDiskNode::Instance, FieldUint16}};

struct RamDiskKind {
  const EFI_GUID *TypeGuid;
  NodeFieldText Text;
};

// Compared in this order; a TypeGuid matching none renders as RamDisk.
constexpr RamDiskKind RamDiskKinds[] = {
    {&EFI_VIRTUAL_DISK_GUID,
     {u"VirtualDisk(0x%lx,0x%lx,%d)", 3, {RamDiskRange[0], RamDiskRange[1], RamDiskRange[2]}}},
    {&EFI_VIRTUAL_CD_GUID,
     {u"VirtualCD(0x%lx,0x%lx,%d)", 3, {RamDiskRange[0], RamDiskRange[1], RamDiskRange[2]}}},
    {&EFI_PERSISTENT_VIRTUAL_DISK_GUID,
     {u"PersistentVirtualDisk(0x%lx,0x%lx,%d)",
      3,
      {RamDiskRange[0], RamDiskRange[1], RamDiskRange[2]}}},
    {&EFI_PERSISTENT_VIRTUAL_CD_GUID,
     {u"PersistentVirtualCD(0x%lx,0x%lx,%d)",
      3,
      {RamDiskRange[0], RamDiskRange[1], RamDiskRange[2]}}},
};

constexpr NodeFieldText RamDiskText = {
    u"RamDisk(0x%lx,0x%lx,%d,%g)",
    4,
    {RamDiskRange[0], RamDiskRange[1], RamDiskRange[2], {RamDiskNode::TypeGuid, FieldGuid}}};

} // namespace

VOID RenderHardDrive(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT32 PartitionNumber = ReadUnaligned32(Bytes + HardDriveNode::PartitionNumber);
  const UINT8 SignatureType = Bytes[HardDriveNode::SignatureType];
  const UINT8 *Signature = Bytes + HardDriveNode::Signature;

  switch (SignatureType) {
  case HardDriveNode::MbrSignature:
    AppendFormatted(Buffer, u"HD(%u,%s,0x%08x,", PartitionNumber, u"MBR",
                    ReadUnaligned32(Signature));
    break;
  case HardDriveNode::GuidSignature:
    AppendFormatted(Buffer, u"HD(%u,%s,%g,", PartitionNumber, u"GPT", Signature);
    break;
  default:
    AppendFormatted(Buffer, u"HD(%u,%d,0,", PartitionNumber, SignatureType);
    break;
  }
  // MBRType has no place in the text.
  AppendNodeFields(Buffer, Node, PartitionRangeText);
}

VOID RenderCdrom(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                 BOOLEAN) {
  AppendNodeFields(Buffer, Node, DisplayOnly ? CdromDisplayText : CdromText);
}

VOID RenderFilePath(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *Name = NodeBytes(Node) + FilePathNode::PathName;
  if (reinterpret_cast<UINTN>(Name) % alignof(CHAR16) == 0) {
    AppendFormatted(Buffer, u"%s", reinterpret_cast<const CHAR16 *>(Name));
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
  AppendFormatted(Buffer, u"%s", Copy);
  gBS->FreePool(Copy);
}

VOID RenderMediaProtocol(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                         BOOLEAN) {
  AppendNodeFields(Buffer, Node, MediaProtocolText);
}

VOID RenderFvFile(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, FvFileText);
}

VOID RenderFv(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, FvText);
}

VOID RenderOffset(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, OffsetText);
}

VOID RenderRamDisk(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *TypeGuid = NodeBytes(Node) + RamDiskNode::TypeGuid;
  for (const RamDiskKind &Kind : RamDiskKinds) {
    if (GuidFieldEquals(TypeGuid, *Kind.TypeGuid)) {
      AppendNodeFields(Buffer, Node, Kind.Text);
      return;
    }
  }
  AppendNodeFields(Buffer, Node, RamDiskText);
}
