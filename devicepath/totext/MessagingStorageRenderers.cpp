// SPDX-License-Identifier: MIT
// Renderers of the messaging nodes that attach storage with a text of their
// own: ATA, SasEx and NVMe, and the SAS topology words. The plain
// fixed-layout kinds (SCSI, Fibre Channel, 1394, UFS, SD, eMMC, I2O,
// InfiniBand, logical units, SATA) render from their layouts.
#include "devicepath/KeywordFamilies.h"
#include "devicepath/totext/NodeRenderers.h"

namespace {

// A DeviceTopology word that carries no drive location is printed as a bare
// number: an unknown information code (above 2) or the undefined bit 7.
constexpr bool IsPlainTopologyNumber(UINT16 Topology) {
  return (Topology & SasTopology::InfoMask) > SasTopology::DriveBayInHighByte ||
         (Topology & SasTopology::Undefined) != 0;
}

} // namespace

VOID AppendSasTopology(TextBuffer *Buffer, UINT16 Topology, const CHAR16 *Tail) {
  if ((Topology & (SasTopology::InfoMask | SasTopology::Undefined)) == 0) {
    AppendFormat<u"%s,0,0,0%s">(Buffer, SasNoTopologyWord, Tail);
  } else if (IsPlainTopologyNumber(Topology)) {
    AppendFormat<u"0x%x,0,0,0%s">(Buffer, Topology, Tail);
  } else {
    AppendFormat<u"%s,%s,%s,">(
        Buffer, SasDeviceWords[(Topology & SasTopology::Sata) ? SasDeviceSata : SasDeviceSas],
        SasLocationWords[(Topology & SasTopology::External) ? SasExternal : SasInternal],
        SasConnectionWords[(Topology & SasTopology::Expanded) ? SasExpanded : SasDirect]);
    if ((Topology & SasTopology::InfoMask) == SasTopology::DriveBayZero) {
      AppendFormat<u"0%s">(Buffer, Tail);
    } else {
      AppendFormat<u"0x%x%s">(Buffer, (Topology >> SasTopology::DriveBayShift) + 1, Tail);
    }
  }
}

VOID RenderAta(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
               BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT16 Lun = ReadUnaligned16(Bytes + AtaNode::Lun);
  if (DisplayOnly) {
    AppendFormat<u"Ata(0x%x)">(Buffer, Lun);
    return;
  }
  const CHAR16 *Channel =
      AtaChannelWords[Bytes[AtaNode::PrimarySecondary] == AtaSecondary ? AtaSecondary : AtaPrimary];
  const CHAR16 *Drive =
      AtaDriveWords[Bytes[AtaNode::SlaveMaster] == AtaSlave ? AtaSlave : AtaMaster];
  AppendFormat<u"Ata(%s,%s,0x%x)">(Buffer, Channel, Drive, Lun);
}

VOID RenderSasEx(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  AppendFormat<u"SasEx(0x%016lx,0x%016lx,0x%x,">(
      Buffer, ReadBigEndian64(Bytes + SasExNode::SasAddress),
      ReadBigEndian64(Bytes + SasExNode::Lun),
      ReadUnaligned16(Bytes + SasExNode::RelativeTargetPort));

  AppendSasTopology(Buffer, ReadUnaligned16(Bytes + SasExNode::DeviceTopology), u")");
}

// The EUI-64 is printed from its last stored byte to its first.
VOID RenderNvme(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT8 *Eui = Bytes + NvmeNode::EUI64;
  AppendFormat<u"NVMe(0x%x,%02x-%02x-%02x-%02x-%02x-%02x-%02x-%02x)">(
      Buffer, ReadUnaligned32(Bytes + NvmeNode::NamespaceId), Eui[7], Eui[6], Eui[5], Eui[4],
      Eui[3], Eui[2], Eui[1], Eui[0]);
}
