// Appends one format whose arguments are fields of the node, read at their
// offsets: the shape of every fixed-layout renderer, kept as data.
#pragma once

#include "devicepath/DevicePathNodes.h"
#include "devicepath/totext/TextBuffer.h"

enum NodeFieldKind : UINT8 {
  FieldUint8,
  FieldUint16,
  FieldUint32,
  FieldUint64,
  FieldGuid, // passed as a pointer to the 16 stored bytes, for "%g"
};

struct NodeField {
  UINT16 Offset;
  NodeFieldKind Kind;
};

inline constexpr UINTN NodeFieldTextMaxFields = 5;

struct NodeFieldText {
  const CHAR16 *Format;
  UINT8 FieldCount;
  NodeField Fields[NodeFieldTextMaxFields];
};

VOID AppendNodeFields(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                      const NodeFieldText &Text);
