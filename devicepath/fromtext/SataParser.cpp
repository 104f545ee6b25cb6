// The SATA messaging keyword (Type 0x03).
#include "devicepath/fromtext/NodeParsers.h"

namespace {

using FC = FieldConversion;

// An empty port multiplier port means none (0xFFFF); a blank is not empty.
constexpr FixedNodeLayout SataLayout = {MESSAGING_DEVICE_PATH,
                                        MSG_SATA_DP,
                                        SataNode::Size,
                                        3,
                                        {{SataNode::HBAPortNumber, 2, FC::Number},
                                         {SataNode::PortMultiplierPortNumber, 2, FC::NumberOrOnes},
                                         {SataNode::Lun, 2, FC::Number}}};

} // namespace

EFI_DEVICE_PATH_PROTOCOL *ParseSata(CHAR16 *Text) {
  return ParseFixedLayoutNode(Text, SataLayout);
}
