// SPDX-License-Identifier: MIT
// The node-to-text dispatch table and the renderers it names: one renderer
// per (Type, SubType) pair, each appending its node's text to a TextBuffer.
#pragma once

#include "devicepath/NodeKind.h"
#include "devicepath/totext/FormatPieces.h"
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
NodeRendererFunction RenderAcpi;
NodeRendererFunction RenderAcpiEx;
NodeRendererFunction RenderAcpiAdr;

// Vendor nodes of the hardware, messaging and media types.
NodeRendererFunction RenderVendorNode;

// Messaging (Type 0x03).
NodeRendererFunction RenderAta;
NodeRendererFunction RenderSasEx;
NodeRendererFunction RenderNvme;
NodeRendererFunction RenderUsbWwid;
NodeRendererFunction RenderUsbClass;
NodeRendererFunction RenderMac;
NodeRendererFunction RenderIpv4;
NodeRendererFunction RenderIpv6;
NodeRendererFunction RenderUart;
NodeRendererFunction RenderIscsi;
NodeRendererFunction RenderDns;
NodeRendererFunction RenderUri;
NodeRendererFunction RenderWiFi;

// Appends the 16 bytes at Address as eight groups of four upper-case hex
// digits joined by ":", in stored order, nothing shortened.
VOID RenderIpv6Address(TextBuffer *Buffer, const UINT8 *Address);

// Appends the DeviceTopology word of a SAS or SasEx node as its four text
// fields, then Tail: "NoTopology,0,0,0", the word as a bare number, or the
// device, location and connection words and the drive bay.
VOID AppendSasTopology(TextBuffer *Buffer, UINT16 Topology, const CHAR16 *Tail);

// Media (Type 0x04), BBS (Type 0x05) and end of instance (7F/01).
NodeRendererFunction RenderHardDrive;
NodeRendererFunction RenderCdrom;
NodeRendererFunction RenderFilePath;
NodeRendererFunction RenderRamDisk;
NodeRendererFunction RenderBbs;
NodeRendererFunction RenderEndInstance;
