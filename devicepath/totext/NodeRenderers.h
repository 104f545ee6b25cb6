// SPDX-License-Identifier: MIT
// The node-to-text dispatch table and the renderers it names: one renderer
// per (Type, SubType) pair, each appending its node's text to a TextBuffer.
#pragma once

#include "devicepath/totext/TextBuffer.h"
#include "platform/EfiTypes.h"

struct EFI_DEVICE_PATH_PROTOCOL;

// A renderer reads Node (header and the fields of its kind), never changes
// it, and appends text. DisplayOnly selects shorter texts for a few kinds;
// AllowShortcuts lets messaging vendor nodes with a known GUID use their own
// keyword. The renderers trust the node: its Length fitting its kind is
// checked by whoever hands nodes to them.
typedef VOID (*NodeRenderer)(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                             BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts);

// How a node's Length must fit its kind before the renderer may read it.
enum FitRule : UINT8 {
  FitExact,       // Length == Size
  FitExactOrLong, // Length == ShortSize or Length == Size (IPv4, IPv6)
  FitAtLeast,     // Length >= Size
  FitVendor,      // >= 20; shortcut texts of messaging vendor nodes read more
  FitAcpiEx,      // >= 19, the three strings terminated inside the node
  FitAcpiAdr,     // >= 8, whole 4-byte entries
  FitUsbWwid,     // >= 10, even
  FitIscsi,       // >= 19, the target name terminated inside the node
  FitDns,         // >= 5, whole 16-byte entries
  FitFilePath,    // >= 6, even, the CHAR16 path terminated inside the node
  FitBbs,         // >= 9, the description terminated inside the node
};

// One row per node kind with a text form: everything the renderers and the
// Length check know of the kind. Size is the fixed Length, or the least
// Length of a variable kind; ShortSize the older, shorter Length of IPv4 and
// IPv6, else 0.
struct NodeToTextEntry {
  UINT8 Type;
  UINT8 SubType;
  FitRule Fit;
  UINT16 Size;
  UINT16 ShortSize;
  NodeRenderer Renderer;
};

// NodeToTextEntryCount entries, then one whose Renderer is NULL. The kinds
// of TextLayouts come first, their renderers made from their layouts.
extern const UINTN NodeToTextEntryCount;
extern const NodeToTextEntry *const NodeToTextTable;

struct NodeTypeNameEntry {
  UINT8 Type;
  const CHAR16 *Name;
};

// The row of NodeToTextTable for (Type, SubType), or NULL when the table has
// none. Constant time: the lookup goes through an index built from the table
// when it is compiled.
const NodeToTextEntry *FindNodeKind(UINT8 Type, UINT8 SubType);

// The generic names of the five node types, then one whose Name is NULL.
extern const UINTN NodeTypeNameEntryCount;
extern const NodeTypeNameEntry *const NodeTypeNameTable;

#define NSG_NODE_RENDERER(Name)                                                                    \
  VOID Name(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,         \
            BOOLEAN AllowShortcuts)

// ACPI (Type 0x02).
NSG_NODE_RENDERER(RenderAcpi);
NSG_NODE_RENDERER(RenderAcpiEx);
NSG_NODE_RENDERER(RenderAcpiAdr);

// Vendor nodes of the hardware, messaging and media types.
NSG_NODE_RENDERER(RenderVendorNode);

// Messaging (Type 0x03).
NSG_NODE_RENDERER(RenderAta);
NSG_NODE_RENDERER(RenderSasEx);
NSG_NODE_RENDERER(RenderNvme);
NSG_NODE_RENDERER(RenderUsbWwid);
NSG_NODE_RENDERER(RenderUsbClass);
NSG_NODE_RENDERER(RenderMac);
NSG_NODE_RENDERER(RenderIpv4);
NSG_NODE_RENDERER(RenderIpv6);
NSG_NODE_RENDERER(RenderUart);
NSG_NODE_RENDERER(RenderIscsi);
NSG_NODE_RENDERER(RenderDns);
NSG_NODE_RENDERER(RenderUri);
NSG_NODE_RENDERER(RenderBluetooth);
NSG_NODE_RENDERER(RenderWiFi);
NSG_NODE_RENDERER(RenderBluetoothLe);

// Appends the 16 bytes at Address as eight groups of four upper-case hex
// digits joined by ":", in stored order, nothing shortened.
VOID RenderIpv6Address(TextBuffer *Buffer, const UINT8 *Address);

// Appends the DeviceTopology word of a SAS or SasEx node as its four text
// fields, then Tail: "NoTopology,0,0,0", the word as a bare number, or the
// device, location and connection words and the drive bay.
VOID AppendSasTopology(TextBuffer *Buffer, UINT16 Topology, const CHAR16 *Tail);

// Media (Type 0x04), BBS (Type 0x05) and end of instance (7F/01).
NSG_NODE_RENDERER(RenderHardDrive);
NSG_NODE_RENDERER(RenderCdrom);
NSG_NODE_RENDERER(RenderFilePath);
NSG_NODE_RENDERER(RenderRamDisk);
NSG_NODE_RENDERER(RenderBbs);
NSG_NODE_RENDERER(RenderEndInstance);

#undef NSG_NODE_RENDERER
