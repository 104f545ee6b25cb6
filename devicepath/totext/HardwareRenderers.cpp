// Renderers of the fixed-layout hardware nodes (Type 0x01); the vendor
// hardware node has its own file.
#include "devicepath/totext/NodeFieldText.h"
#include "devicepath/totext/NodeRenderers.h"

namespace {

// Turns PCI, PC Card, memory-mapped, controller and BMC nodes into text from constant tables, each
// holding a format, a field count and the offset and width of each field. The pairs stand in the
// order of the format's conversions, and the count must match both. The render functions only hand
// their table to AppendNodeFields and ignore both flags, so a node's text is the same whatever the
// caller asks for.
constexpr NodeFieldText PciText = {
    u"Pci(0x%x,0x%x)", 2, {{PciNode::Device, FieldUint8}, {PciNode::Function, FieldUint8}}};

constexpr NodeFieldText PcCardText = {
    u"PcCard(0x%x)", 1, {{PcCardNode::FunctionNumber, FieldUint8}}};

// The 64-bit addresses need %lx where the 32-bit type takes %x: type 1 with addresses 0x1000 and
// 0x2000 gives MemoryMapped(0x1,0x1000,0x2000).
constexpr NodeFieldText MemoryMappedText = {u"MemoryMapped(0x%x,0x%lx,0x%lx)",
                                            3,
                                            {{MemoryMappedNode::MemoryType, FieldUint32},
                                             {MemoryMappedNode::StartAddress, FieldUint64},
                                             {MemoryMappedNode::EndAddress, FieldUint64}}};

constexpr NodeFieldText ControllerText = {
    u"Ctrl(0x%x)", 1, {{ControllerNode::ControllerNumber, FieldUint32}}};

constexpr NodeFieldText BmcText = {
    u"BMC(0x%x,0x%lx)",
    2,
    {{BmcNode::InterfaceType, FieldUint8}, {BmcNode::BaseAddress, FieldUint64}}};

} // namespace

VOID RenderPci(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, PciText);
}

VOID RenderPcCard(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, PcCardText);
}

VOID RenderMemoryMapped(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                        BOOLEAN) {
  AppendNodeFields(Buffer, Node, MemoryMappedText);
}

VOID RenderController(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, ControllerText);
}

VOID RenderBmc(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  AppendNodeFields(Buffer, Node, BmcText);
}
