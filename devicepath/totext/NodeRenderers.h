// SPDX-License-Identifier: MIT
// The node-to-text dispatch table and the renderers it names: one renderer
// per (Type, SubType) pair, each appending its node's text to a TextBuffer.
#pragma once

#include "devicepath/NodeKind.h"
#include "devicepath/totext/KindIndex.h"
#include "devicepath/totext/TextBuffer.h"
#include "platform/EfiTypes.h"

// One row per node kind with a text form, built from the catalogue records
// (NodeKinds.h) and the fixed layouts: everything the renderers and the
// walker know of the kind.
struct NodeToTextEntry {
  UINT8 Type;
  UINT8 SubType;
  LengthRule Length;
  NodeRenderer Renderer;
  TextSize Size;
};

// NodeToTextEntryCount entries, then one whose Renderer is NULL. The kinds
// of TextLayouts come first, their renderers made from their layouts.
extern const UINTN NodeToTextEntryCount;
extern const NodeToTextEntry *const NodeToTextTable;
extern const KindIndex NodeToTextIndex;

struct NodeTypeNameEntry {
  UINT8 Type;
  const CHAR16 *Name;
};

// The row of NodeToTextTable for (Type, SubType), or NULL when the table has
// none. Constant time: the lookup goes through an index built from the table
// when it is compiled.
inline const NodeToTextEntry *FindNodeKind(UINT8 Type, UINT8 SubType) {
  return NodeToTextIndex.Find(NodeToTextTable, Type, SubType);
}

// The generic names of the five node types, then one whose Name is NULL.
extern const UINTN NodeTypeNameEntryCount;
extern const NodeTypeNameEntry *const NodeTypeNameTable;

// ACPI (Type 0x02).
VOID RenderAcpi(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                BOOLEAN AllowShortcuts);
VOID RenderAcpiEx(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                  BOOLEAN AllowShortcuts);
VOID RenderAcpiAdr(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                   BOOLEAN AllowShortcuts);

// Vendor nodes of the hardware, messaging and media types.
VOID RenderVendorNode(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                      BOOLEAN AllowShortcuts);

// Messaging (Type 0x03).
VOID RenderAta(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
               BOOLEAN AllowShortcuts);
VOID RenderSasEx(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                 BOOLEAN AllowShortcuts);
VOID RenderNvme(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                BOOLEAN AllowShortcuts);
VOID RenderUsbWwid(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                   BOOLEAN AllowShortcuts);
VOID RenderUsbClass(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                    BOOLEAN AllowShortcuts);
VOID RenderMac(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
               BOOLEAN AllowShortcuts);
VOID RenderIpv4(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                BOOLEAN AllowShortcuts);
VOID RenderIpv6(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                BOOLEAN AllowShortcuts);
VOID RenderUart(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                BOOLEAN AllowShortcuts);
VOID RenderIscsi(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                 BOOLEAN AllowShortcuts);
VOID RenderDns(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
               BOOLEAN AllowShortcuts);
VOID RenderUri(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
               BOOLEAN AllowShortcuts);
VOID RenderBluetooth(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                     BOOLEAN AllowShortcuts);
VOID RenderWiFi(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                BOOLEAN AllowShortcuts);
VOID RenderBluetoothLe(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                       BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts);

// Appends the 16 bytes at Address as eight groups of four upper-case hex
// digits joined by ":", in stored order, nothing shortened.
VOID RenderIpv6Address(TextBuffer *Buffer, const UINT8 *Address);

// Appends the DeviceTopology word of a SAS or SasEx node as its four text
// fields, then Tail: "NoTopology,0,0,0", the word as a bare number, or the
// device, location and connection words and the drive bay.
VOID AppendSasTopology(TextBuffer *Buffer, UINT16 Topology, const CHAR16 *Tail);

// Media (Type 0x04), BBS (Type 0x05) and end of instance (7F/01).
VOID RenderHardDrive(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                     BOOLEAN AllowShortcuts);
VOID RenderCdrom(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                 BOOLEAN AllowShortcuts);
VOID RenderFilePath(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                    BOOLEAN AllowShortcuts);
VOID RenderRamDisk(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                   BOOLEAN AllowShortcuts);
VOID RenderBbs(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
               BOOLEAN AllowShortcuts);
VOID RenderEndInstance(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                       BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts);
