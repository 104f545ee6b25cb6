// Renderers of the messaging nodes that attach storage and buses: ATA, SCSI,
// Fibre Channel, SAS, NVMe, UFS, SD, eMMC, 1394, I2O, InfiniBand, logical
// units and SATA.
#include "devicepath/DevicePathNodes.h"
#include "devicepath/totext/NodeFieldText.h"
#include "devicepath/totext/NodeRenderers.h"

namespace {

constexpr NodeFieldText ScsiText = {
    u"Scsi(0x%x,0x%x)", 2, {{ScsiNode::Pun, FieldUint16}, {ScsiNode::Lun, FieldUint16}}};

constexpr NodeFieldText FibreText = {
    u"Fibre(0x%lx,0x%lx)", 2, {{FibreNode::WWN, FieldUint64}, {FibreNode::Lun, FieldUint64}}};

constexpr NodeFieldText UfsText = {
    u"UFS(0x%x,0x%x)", 2, {{UfsNode::Pun, FieldUint8}, {UfsNode::Lun, FieldUint8}}};

constexpr NodeFieldText SdText = {u"SD(0x%x)", 1, {{SlotNode::SlotNumber, FieldUint8}}};

constexpr NodeFieldText EmmcText = {u"eMMC(0x%x)", 1, {{SlotNode::SlotNumber, FieldUint8}}};

constexpr NodeFieldText I1394Text = {u"I1394(%016lx)", 1, {{I1394Node::Guid, FieldUint64}}};

constexpr NodeFieldText I2OText = {u"I2O(0x%x)", 1, {{I2ONode::Tid, FieldUint32}}};

constexpr NodeFieldText InfinibandText = {u"Infiniband(0x%x,%g,0x%lx,0x%lx,0x%lx)",
                                          5,
                                          {{InfinibandNode::ResourceFlags, FieldUint32},
                                           {InfinibandNode::PortGid, FieldGuid},
                                           {InfinibandNode::ServiceId, FieldUint64},
                                           {InfinibandNode::TargetPortId, FieldUint64},
                                           {InfinibandNode::DeviceId, FieldUint64}}};

constexpr NodeFieldText UnitText = {u"Unit(0x%x)", 1, {{LogicalUnitNode::Lun, FieldUint8}}};

constexpr NodeFieldText SataText = {u"Sata(0x%x,0x%x,0x%x)",
                                    3,
                                    {{SataNode::HBAPortNumber, FieldUint16},
                                     {SataNode::PortMultiplierPortNumber, FieldUint16},
                                     {SataNode::Lun, FieldUint16}}};

// A DeviceTopology word that carries no drive location is printed as a bare
// number: an unknown information code (above 2) or the undefined bit 7.
constexpr bool IsPlainTopologyNumber(UINT16 Topology) {
  return (Topology & SasTopology::InfoMask) > SasTopology::DriveBayInHighByte ||
         (Topology & SasTopology::Undefined) != 0;
}

} // namespace

VOID AppendSasTopology(TextBuffer *Buffer, UINT16 Topology, const CHAR16 *Tail) {
  if ((Topology & (SasTopology::InfoMask | SasTopology::Undefined)) == 0) {
    AppendFormatted(Buffer, u"NoTopology,0,0,0%s", Tail);
  } else if (IsPlainTopologyNumber(Topology)) {
    AppendFormatted(Buffer, u"0x%x,0,0,0%s", Topology, Tail);
  } else {
    AppendFormatted(Buffer, u"%s,%s,%s,", (Topology & SasTopology::Sata) ? u"SATA" : u"SAS",
                    (Topology & SasTopology::External) ? u"External" : u"Internal",
                    (Topology & SasTopology::Expanded) ? u"Expanded" : u"Direct");
    if ((Topology & SasTopology::InfoMask) == SasTopology::DriveBayZero) {
      AppendFormatted(Buffer, u"0%s", Tail);
    } else {
      AppendFormatted(Buffer, u"0x%x%s", (Topology >> SasTopology::DriveBayShift) + 1, Tail);
    }
  }
}

VOID RenderAta(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
               BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT16 Lun = ReadUnaligned16(Bytes + AtaNode::Lun);
  if (DisplayOnly) {
    AppendFormatted(Buffer, u"Ata(0x%x)", Lun);
    return;
  }
  const CHAR16 *Channel = Bytes[AtaNode::PrimarySecondary] == 1 ? u"Secondary" : u"Primary";
  const CHAR16 *Drive = Bytes[AtaNode::SlaveMaster] == 1 ? u"Slave" : u"Master";
  AppendFormatted(Buffer, u"Ata(%s,%s,0x%x)", Channel, Drive, Lun);
}

VOID RenderScsi(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, ScsiText);
}

VOID RenderFibre(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, FibreText);
}

// The byte arrays are printed in stored order, two digits a byte; for these
// big-endian arrays that is exactly the number read big-endian and printed
// with sixteen zero-filled digits.
VOID RenderFibreEx(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  AppendFormatted(Buffer, u"FibreEx(0x%016lx,0x%016lx)", ReadBigEndian64(Bytes + FibreExNode::WWN),
                  ReadBigEndian64(Bytes + FibreExNode::Lun));
}

VOID RenderSasEx(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  AppendFormatted(Buffer, u"SasEx(0x%016lx,0x%016lx,0x%x,",
                  ReadBigEndian64(Bytes + SasExNode::SasAddress),
                  ReadBigEndian64(Bytes + SasExNode::Lun),
                  ReadUnaligned16(Bytes + SasExNode::RelativeTargetPort));

  AppendSasTopology(Buffer, ReadUnaligned16(Bytes + SasExNode::DeviceTopology), u")");
}

// The EUI-64 is printed from its last stored byte to its first.
VOID RenderNvme(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT8 *Eui = Bytes + NvmeNode::EUI64;
  AppendFormatted(Buffer, u"NVMe(0x%x,%02x-%02x-%02x-%02x-%02x-%02x-%02x-%02x)",
                  ReadUnaligned32(Bytes + NvmeNode::NamespaceId), Eui[7], Eui[6], Eui[5], Eui[4],
                  Eui[3], Eui[2], Eui[1], Eui[0]);
}

VOID RenderUfs(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, UfsText);
}

VOID RenderSd(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, SdText);
}

VOID RenderEmmc(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, EmmcText);
}

VOID Render1394(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, I1394Text);
}

VOID RenderI2O(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, I2OText);
}

VOID RenderInfiniband(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, InfinibandText);
}

VOID RenderUnit(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, UnitText);
}

VOID RenderSata(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, SataText);
}
