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

// The value of the family word Param is (a family's words stand at their
// values, KeywordFamilies.h), otherwise the parameter's number, which the
// strict reading holds to Range.
template <UINTN Count>
UINTN NumberUnlessWord(const CHAR16 *Param, const CHAR16 *const (&Words)[Count],
                       const NumberRange &Range) {
  for (UINTN Value = 0; Value < Count; ++Value)
    if (ParamEquals(Param, Words[Value]))
      return Value;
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

constexpr UINT8 SasParamCount = sizeof(SasParams) / sizeof(const CHAR16 *);

SasParams SasParamsOf(CHAR16 *const *Params) {
  return {Params[0], Params[1], Params[2], Params[3], Params[4], Params[5], Params[6]};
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
  if (ParamEquals(Params.DeviceType, SasNoTopologyWord)) {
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

VOID FillAta(UINT8 *Bytes, CHAR16 *const *Params) {
  Bytes[AtaNode::PrimarySecondary] = static_cast<UINT8>(
      NumberUnlessWord(Params[AtaChannelText], AtaChannelWords, AtaNode::PrimarySecondary.Range()));
  Bytes[AtaNode::SlaveMaster] = static_cast<UINT8>(
      NumberUnlessWord(Params[AtaDriveText], AtaDriveWords, AtaNode::SlaveMaster.Range()));
  WriteUnaligned16(Bytes + AtaNode::Lun, NumberFor(Params[AtaLunText], AtaNode::Lun));
}

namespace {

// A vendor node: the GUID, then the map.
VOID FillUartFlowCtrl(UINT8 *Bytes, CHAR16 *const *Params) {
  WriteGuid(Bytes + VendorNode::Guid, DEVICE_PATH_MESSAGING_UART_FLOW_CONTROL);
  // The words are at their FlowControlMap values; only the two flow
  // controls select a bit, and everything else, numbers included, is none.
  const UINTN Map = ParamWord(Params[0], UartFlowControlWords);
  WriteUnaligned32(Bytes + UartFlowControlNode::FlowControlMap,
                   Map <= UartFlowControlNode::XonXoff ? static_cast<UINT32>(Map) : 0);
}

} // namespace

EFI_DEVICE_PATH_PROTOCOL *ParseUartFlowCtrl(CHAR16 *Text) {
  return ParseFilledNode(Text, MESSAGING_DEVICE_PATH, MSG_VENDOR_DP, UartFlowControlNode::Size, 1,
                         FillUartFlowCtrl);
}

namespace {

// The SAS shortcut: a vendor node, its fields after the GUID; the
// parameters SasEx has, then the reserved word.
VOID FillSas(UINT8 *Bytes, CHAR16 *const *Params) {
  WriteGuid(Bytes + VendorNode::Guid, DEVICE_PATH_MESSAGING_SAS);
  StoreSasFields(Bytes, SasParamsOf(Params), SasNode::SasAddress, SasNode::Lun,
                 SasNode::RelativeTargetPort, SasNode::DeviceTopology);
  WriteUnaligned32(Bytes + SasNode::Reserved, NumberFor(Params[SasParamCount], SasNode::Reserved));
}

} // namespace

EFI_DEVICE_PATH_PROTOCOL *ParseSAS(CHAR16 *Text) {
  return ParseFilledNode(Text, MESSAGING_DEVICE_PATH, MSG_VENDOR_DP, SasNode::Size,
                         SasParamCount + 1, FillSas);
}

VOID FillSasEx(UINT8 *Bytes, CHAR16 *const *Params) {
  StoreSasFields(Bytes, SasParamsOf(Params), SasExNode::SasAddress, SasExNode::Lun,
                 SasExNode::RelativeTargetPort, SasExNode::DeviceTopology);
}

VOID FillNVMe(UINT8 *Bytes, CHAR16 *const *Params) {
  const CHAR16 *NamespaceText = Params[0];
  CHAR16 *Position = Params[1];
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
}
