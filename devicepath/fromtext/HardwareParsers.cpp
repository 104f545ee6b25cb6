// Hardware keywords (Type 0x01) and the vendor-node parser they share with
// the messaging and media vendor keywords.
#include "devicepath/fromtext/NodeParsers.h"

namespace {

using FC = FieldConversion;

// The text names the device before the function.
constexpr FixedNodeLayout PciLayout = {
    HARDWARE_DEVICE_PATH,
    HW_PCI_DP,
    PciNode::Size,
    2,
    {{PciNode::Device, 1, FC::Number}, {PciNode::Function, 1, FC::Number}}};

constexpr FixedNodeLayout PcCardLayout = {HARDWARE_DEVICE_PATH,
                                          HW_PCCARD_DP,
                                          PcCardNode::Size,
                                          1,
                                          {{PcCardNode::FunctionNumber, 1, FC::Number}}};

constexpr FixedNodeLayout MemoryMappedLayout = {HARDWARE_DEVICE_PATH,
                                                HW_MEMMAP_DP,
                                                MemoryMappedNode::Size,
                                                3,
                                                {{MemoryMappedNode::MemoryType, 4, FC::Number},
                                                 {MemoryMappedNode::StartAddress, 8, FC::Number64},
                                                 {MemoryMappedNode::EndAddress, 8, FC::Number64}}};

constexpr FixedNodeLayout CtrlLayout = {HARDWARE_DEVICE_PATH,
                                        HW_CONTROLLER_DP,
                                        ControllerNode::Size,
                                        1,
                                        {{ControllerNode::ControllerNumber, 4, FC::Number}}};

// The base address is always read in base 16, "0x" or not.
constexpr FixedNodeLayout BmcLayout = {
    HARDWARE_DEVICE_PATH,
    HW_BMC_DP,
    BmcNode::Size,
    2,
    {{BmcNode::InterfaceType, 1, FC::Number}, {BmcNode::BaseAddress, 8, FC::Hex64}}};

} // namespace

EFI_DEVICE_PATH_PROTOCOL *ParsePci(CHAR16 *Text) {
  return ParseFixedLayoutNode(Text, PciLayout);
}

EFI_DEVICE_PATH_PROTOCOL *ParsePcCard(CHAR16 *Text) {
  return ParseFixedLayoutNode(Text, PcCardLayout);
}

EFI_DEVICE_PATH_PROTOCOL *ParseMemoryMapped(CHAR16 *Text) {
  return ParseFixedLayoutNode(Text, MemoryMappedLayout);
}

EFI_DEVICE_PATH_PROTOCOL *ParseCtrl(CHAR16 *Text) {
  return ParseFixedLayoutNode(Text, CtrlLayout);
}

EFI_DEVICE_PATH_PROTOCOL *ParseBMC(CHAR16 *Text) {
  return ParseFixedLayoutNode(Text, BmcLayout);
}

EFI_DEVICE_PATH_PROTOCOL *ParseVendorNode(CHAR16 *Text, UINT8 Type, UINT8 SubType) {
  CHAR16 *Cursor = Text;
  const CHAR16 *GuidText = NextParam(&Cursor);
  const CHAR16 *DataText = NextParam(&Cursor);
  // An odd digit count rounds up, so the last byte's pair takes in the
  // terminator, which is no digit: the data then stays zero as allocated.
  const UINTN DataBytes = (ParamLength(DataText) + 1) / 2;

  EFI_DEVICE_PATH_PROTOCOL *Node =
      CreateNode(Type, SubType, VariableNodeLength(VendorNode::MinSize, DataBytes));
  if (Node == nullptr)
    return nullptr;
  StoreGuidText(NodeBytes(Node) + VendorNode::Guid, GuidText);
  if (DataBytes != 0)
    StoreHexText(NodeBytes(Node) + VendorNode::VendorDefinedData, DataText, DataBytes,
                 TextFindingNotHexBytes);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *ParseVenHw(CHAR16 *Text) {
  return ParseVendorNode(Text, HARDWARE_DEVICE_PATH, HW_VENDOR_DP);
}
