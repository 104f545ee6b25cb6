// SPDX-License-Identifier: MIT
// Messaging keywords (Type 0x03) for storage attachments with a parser of
// their own: ATA, the vendor-defined kinds (terminals, UART flow control,
// SAS, debug port), SAS in byte-array form and NVMe namespaces. SCSI, Fibre
// Channel, 1394, USB ports, I2O, InfiniBand, UFS, SD and eMMC parse by their
// layouts.
#include "base/NumericText.h"
#include "devicepath/KeywordFamilies.h"
#include "devicepath/fromtext/NodeParsers.h"

namespace {

// 0 or 1 for the two words, otherwise the parameter's number, which the
// strict reading holds to Range.
UINTN NumberUnlessWord(const CHAR16 *Param, const CHAR16 *const (&Words)[2],
                       const NumberRange &Range) {
  if (ParamEquals(Param, Words[0]))
    return 0;
  if (ParamEquals(Param, Words[1]))
    return 1;
  const UINTN Value = TextToUintn(Param);
  CheckNumberRange(Param, Value, Range);
  return Value;
}

} // namespace

// A vendor-defined messaging node of Length bytes carrying a fixed GUID.
EFI_DEVICE_PATH_PROTOCOL *CreateFixedVendorNode(const EFI_GUID &Guid, UINT16 Length) {
  EFI_DEVICE_PATH_PROTOCOL *Node = CreateNode(MESSAGING_DEVICE_PATH, MSG_VENDOR_DP, Length);
  if (Node != nullptr)
    WriteGuid(NodeBytes(Node) + VendorNode::Guid, Guid);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *ParseTerminalNode(const EFI_GUID &Guid) {
  return CreateFixedVendorNode(Guid, TerminalNode::Size);
}

namespace {

// The parameters SAS and SasEx share, in text order.
struct SasParams {
  const CHAR16 *Address;
  const CHAR16 *Lun;
  const CHAR16 *RelativeTargetPort;
  const CHAR16 *DeviceType;
  const CHAR16 *Location;
  const CHAR16 *Connection;
  const CHAR16 *DriveBay;
};

SasParams NextSasParams(CHAR16 **Cursor) {
  SasParams Params;
  Params.Address = NextParam(Cursor);
  Params.Lun = NextParam(Cursor);
  Params.RelativeTargetPort = NextParam(Cursor);
  Params.DeviceType = NextParam(Cursor);
  Params.Location = NextParam(Cursor);
  Params.Connection = NextParam(Cursor);
  Params.DriveBay = NextParam(Cursor);
  return Params;
}

// The three parameters after a device type that says all of the topology.
VOID NoteUnreadTopology(const SasParams &Params) {
  NoteUnreadParam(Params.Location);
  NoteUnreadParam(Params.Connection);
  NoteUnreadParam(Params.DriveBay);
}

// The DeviceTopology word from the device type, location, connection and
// drive bay texts. A device type other than the three words is the word
// itself as a number, which carries encodings the words cannot express.
UINT16 SasTopologyFromText(const SasParams &Params, Field<UINT16> Topology) {
  if (ParamEquals(Params.DeviceType, u"NoTopology")) {
    NoteUnreadTopology(Params);
    return SasTopology::NoTopology;
  }
  const bool Sata = ParamEquals(Params.DeviceType, SasDeviceWords[SasDeviceSata]);
  if (!Sata && !ParamEquals(Params.DeviceType, SasDeviceWords[SasDeviceSas])) {
    NoteUnreadTopology(Params);
    return NumberFor(Params.DeviceType, Topology);
  }

  // Bits 8 to 15 take the low 8 bits of the bay number minus one.
  const UINTN DriveBayNumber = TextToUintn(Params.DriveBay);
  CheckNumberRange(Params.DriveBay, DriveBayNumber, SasTopology::DriveBay);
  const UINT16 DriveBay = static_cast<UINT16>(DriveBayNumber);
  UINT16 Word =
      DriveBay == 0
          ? SasTopology::DriveBayZero
          : static_cast<UINT16>((static_cast<UINT16>(DriveBay - 1) << SasTopology::DriveBayShift) |
                                SasTopology::DriveBayInHighByte);
  if (Sata)
    Word |= SasTopology::Sata;
  const UINTN Location =
      NumberUnlessWord(Params.Location, SasLocationWords, SasTopology::Location) &
      SasTopology::Location.Max;
  const UINTN Connection =
      NumberUnlessWord(Params.Connection, SasConnectionWords, SasTopology::Connection) &
      SasTopology::Connection.Max;
  Word |= static_cast<UINT16>(Location << SasTopology::LocationShift);
  Word |= static_cast<UINT16>(Connection << SasTopology::ConnectionShift);
  return Word;
}

// The fields SAS and SasEx share, at the offsets of their kind: the address
// and the LUN (stored as their field types say, little- or big-endian), the
// relative target port and the topology word.
template <typename Number>
VOID StoreSasFields(UINT8 *Bytes, const SasParams &Params, Field<Number> Address, Field<Number> Lun,
                    Field<UINT16> Port, Field<UINT16> Topology) {
  UINT64 AddressValue = 0;
  UINT64 LunValue = 0;
  TextToUint64(Params.Address, &AddressValue);
  TextToUint64(Params.Lun, &LunValue);
  if constexpr (__is_same(Number, BigEndian64)) {
    WriteBigEndian64(Bytes + Address, AddressValue);
    WriteBigEndian64(Bytes + Lun, LunValue);
  } else {
    WriteUnaligned64(Bytes + Address, AddressValue);
    WriteUnaligned64(Bytes + Lun, LunValue);
  }
  WriteUnaligned16(Bytes + Port, NumberFor(Params.RelativeTargetPort, Port));
  WriteUnaligned16(Bytes + Topology, SasTopologyFromText(Params, Topology));
}

} // namespace

EFI_DEVICE_PATH_PROTOCOL *ParseAta(CHAR16 *Text) {
  CHAR16 *Cursor = Text;
  const CHAR16 *ChannelText = NextParam(&Cursor);
  const CHAR16 *DriveText = NextParam(&Cursor);
  const CHAR16 *LunText = NextParam(&Cursor);

  EFI_DEVICE_PATH_PROTOCOL *Node = CreateNode(MESSAGING_DEVICE_PATH, MSG_ATAPI_DP, AtaNode::Size);
  if (Node == nullptr)
    return nullptr;
  UINT8 *Bytes = NodeBytes(Node);
  Bytes[AtaNode::PrimarySecondary] = static_cast<UINT8>(
      NumberUnlessWord(ChannelText, AtaChannelWords, AtaNode::PrimarySecondary.Range()));
  Bytes[AtaNode::SlaveMaster] =
      static_cast<UINT8>(NumberUnlessWord(DriveText, AtaDriveWords, AtaNode::SlaveMaster.Range()));
  WriteUnaligned16(Bytes + AtaNode::Lun, NumberFor(LunText, AtaNode::Lun));
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *ParseVenMsg(CHAR16 *Text) {
  return ParseVendorNode(Text, MESSAGING_DEVICE_PATH, MSG_VENDOR_DP);
}

EFI_DEVICE_PATH_PROTOCOL *ParseUartFlowCtrl(CHAR16 *Text) {
  CHAR16 *Cursor = Text;
  const CHAR16 *MapText = NextParam(&Cursor);

  EFI_DEVICE_PATH_PROTOCOL *Node =
      CreateFixedVendorNode(DEVICE_PATH_MESSAGING_UART_FLOW_CONTROL, UartFlowControlNode::Size);
  if (Node == nullptr)
    return nullptr;
  // The words are at their FlowControlMap values; only the two flow
  // controls select a bit, and everything else, numbers included, is none.
  const UINTN Map = ParamWord(MapText, UartFlowControlWords);
  WriteUnaligned32(NodeBytes(Node) + UartFlowControlNode::FlowControlMap,
                   Map <= UartFlowControlNode::XonXoff ? static_cast<UINT32>(Map) : 0);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *ParseSAS(CHAR16 *Text) {
  CHAR16 *Cursor = Text;
  const SasParams Params = NextSasParams(&Cursor);
  const CHAR16 *ReservedText = NextParam(&Cursor);

  EFI_DEVICE_PATH_PROTOCOL *Node = CreateFixedVendorNode(DEVICE_PATH_MESSAGING_SAS, SasNode::Size);
  if (Node == nullptr)
    return nullptr;
  UINT8 *Bytes = NodeBytes(Node);
  StoreSasFields(Bytes, Params, SasNode::SasAddress, SasNode::Lun, SasNode::RelativeTargetPort,
                 SasNode::DeviceTopology);
  WriteUnaligned32(Bytes + SasNode::Reserved, NumberFor(ReservedText, SasNode::Reserved));
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *ParseSasEx(CHAR16 *Text) {
  CHAR16 *Cursor = Text;
  const SasParams Params = NextSasParams(&Cursor);

  EFI_DEVICE_PATH_PROTOCOL *Node = CreateNode(MESSAGING_DEVICE_PATH, MSG_SASEX_DP, SasExNode::Size);
  if (Node == nullptr)
    return nullptr;
  StoreSasFields(NodeBytes(Node), Params, SasExNode::SasAddress, SasExNode::Lun,
                 SasExNode::RelativeTargetPort, SasExNode::DeviceTopology);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *ParseNVMe(CHAR16 *Text) {
  CHAR16 *Cursor = Text;
  const CHAR16 *NamespaceText = NextParam(&Cursor);
  CHAR16 *Position = NextParam(&Cursor);

  EFI_DEVICE_PATH_PROTOCOL *Node =
      CreateNode(MESSAGING_DEVICE_PATH, MSG_NVME_NAMESPACE_DP, NvmeNode::Size);
  if (Node == nullptr)
    return nullptr;
  UINT8 *Bytes = NodeBytes(Node);
  WriteUnaligned32(Bytes + NvmeNode::NamespaceId, NumberFor(NamespaceText, NvmeNode::NamespaceId));
  // The text's byte pairs run from the most significant, stored last. The
  // strict reading wants each a byte read whole, and no ninth.
  const CHAR16 *EuiText = Position;
  bool Whole = true;
  for (UINTN Index = 0; Index < 8; ++Index) {
    const CHAR16 *Piece = Position;
    while (*Position != 0 && *Position != u'-')
      ++Position;
    if (*Position == u'-')
      *Position++ = 0;
    UINTN Value = 0;
    CHAR16 *End = nullptr;
    const EFI_STATUS Status = HexTextToUintn(Piece, &End, &Value);
    Whole = Whole && Status == EFI_SUCCESS && *End == 0 && Value <= 0xFF;
    Bytes[NvmeNode::EUI64 + 7 - Index] = static_cast<UINT8>(Value);
  }
  if (!Whole || *Position != 0)
    NoteParamFault(EuiText, TextFindingNotHexBytes);
  return Node;
}
