// SPDX-License-Identifier: MIT
#include "devicepath/PathToText.h"

#include "base/Pool.h"
#include "devicepath/DevicePathNodes.h"
#include "devicepath/NodeKinds.h"
#include "devicepath/totext/NodeFit.h"
#include "devicepath/totext/NodeRenderers.h"
#include "platform/ServiceTables.h"

namespace {

const CHAR16 *TypeName(UINT8 Type) {
  for (const NodeTypeNameEntry *Entry = NodeTypeNameTable; Entry->Name != nullptr; ++Entry)
    if (Entry->Type == Type)
      return Entry->Name;
  return nullptr;
}

// HardwarePath(0x<SubType>,<HEX>) and the like for Types 1 to 5,
// Path(0x<Type>,0x<SubType>,<HEX>) for any other Type.
void AppendGenericNode(TextBuffer *Buffer, const UINT8 *Node, UINT16 Length) {
  const CHAR16 *Name = TypeName(Node[0]);
  if (Name != nullptr)
    AppendFormat<u"%s(0x%x,">(Buffer, Name, Node[1]);
  else
    AppendFormat<u"Path(0x%x,0x%x,">(Buffer, Node[0], Node[1]);
  AppendHexBytes(Buffer, Node + NodeHeaderSize, Length - NodeHeaderSize);
  AppendFormat<u")">(Buffer);
}

// A node whose renderer writes nothing (a UART flow-control node with
// FlowControlMap 3, say) would vanish from the text and the path read back
// would be shorter: it takes the generic form too.
[[gnu::always_inline]] inline void AppendNode(TextBuffer *Buffer, const NodeToTextEntry *Kind,
                                              const UINT8 *Node, UINT16 Length, BOOLEAN DisplayOnly,
                                              BOOLEAN AllowShortcuts) {
  // A fixed Length, the rule of most kinds, is checked here; the others by
  // their rule.
  if (Kind != nullptr &&
      (Kind->Length.Fit == FitExact ? Length == Kind->Length.Size
                                    : NodeFitsItsKind(*Kind, Node, Length, AllowShortcuts))) {
    const UINTN Before = Buffer->Count;
    Kind->Renderer(Buffer, reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Node), DisplayOnly,
                   AllowShortcuts);
    if (Buffer->Count != Before || Buffer->Lost)
      return;
  }
  AppendGenericNode(Buffer, Node, Length);
}

bool IsEndInstance(const UINT8 *Node, UINT16 Length) {
  return Node[0] == END_DEVICE_PATH_TYPE && Node[1] == END_INSTANCE_DEVICE_PATH_SUBTYPE &&
         Length == NodeHeaderSize;
}

// Frees the text of a walk that ends without one.
PathToTextResult Release(TextBuffer *Buffer, const PathToTextResult &Result) {
  if (Buffer->Str != nullptr)
    gBS->FreePool(Buffer->Str);
  return Result;
}

// Hands the finished buffer to the caller; an empty text still gets its own
// terminated buffer. A text that lacks a piece is no text at all.
PathToTextResult Finish(TextBuffer *Buffer, PathToTextFault Fault, UINTN Consumed) {
  if (Buffer->Str == nullptr)
    AppendFormat<u"">(Buffer);
  if (Buffer->Lost)
    return Release(Buffer, {nullptr, 0, PathToTextOutOfResources, 0, Consumed});
  return {Buffer->Str, Buffer->Count, Fault, 0, Consumed};
}

// A structural fault at Offset: no text, nothing rendered.
PathToTextResult Fail(PathToTextFault Fault, UINTN Offset) {
  return {nullptr, 0, Fault, Offset, Offset};
}

// The structural check shared by both entry points: a whole header, a
// Length of at least 4, and no Length past the end.
PathToTextFault CheckNodeAt(const UINT8 *Bytes, UINTN Offset, UINTN Size, UINT16 *Length) {
  if (Size - Offset < NodeHeaderSize)
    return PathToTextShortHeader;
  *Length = ReadUnaligned16(Bytes + Offset + 2);
  if (*Length < NodeHeaderSize)
    return PathToTextLengthTooSmall;
  if (*Length > Size - Offset)
    return PathToTextLengthPastEnd;
  return PathToTextOk;
}

// How a node's text is sized: by its kind's row, or as fields when it has
// none (it is rendered in the generic form, about two characters a byte).
const TextSize &SizeOf(const NodeToTextEntry *Kind) {
  return Kind != nullptr ? Kind->Size : FieldsTextSize;
}

// Gives an empty buffer room for the expected text of the nodes, so that
// the appends of a path rarely grow it: each growth is an allocation and a
// copy of the text so far, which for a long path is most of its cost. False
// when that allocation fails: the text cannot be had, as when the first
// append of an unsized buffer fails.
bool Presize(TextBuffer *Buffer, UINTN Expected) {
  if (Expected == 0)
    return true;
  // An empty buffer: one allocation for the text and its terminator.
  if (Expected > ~static_cast<UINTN>(0) / 2 - 1)
    return false;
  const UINTN Capacity = 2 * (Expected + 1);
  auto *Str = static_cast<CHAR16 *>(PoolAllocate(Capacity));
  if (Str == nullptr)
    return false;
  Str[0] = 0;
  *Buffer = {Str, 0, Capacity, 0};
  return true;
}

// Before each node of a path: room for its text (its kind's Room) and the
// terminator, doubling the capacity when it is short. The appends grow a
// buffer only by the text at hand, which for a long path would copy the
// whole text again every other node; doubling here keeps the copies linear
// in the text (about one copy of it in all) and the buffer within twice the
// text. False when the growth is refused.
bool ReserveNodeText(TextBuffer *Buffer, UINTN Expected) {
  // Nearly always there is room: the buffer was sized for the whole path.
  if (Buffer->Str != nullptr && 2 * (Buffer->Count + Expected + 1) <= Buffer->Capacity)
    return true;
  return ReserveText(Buffer, Expected, 2 * Buffer->Capacity);
}

// What the walk will find, from the node headers alone: how the path ends
// (at its end-of-path node, at the end of the buffer, or at a broken
// header), where the nodes to render end, the bytes consumed (the
// end-of-path node included) and the characters to size the text for: the
// nodes' expected texts and the largest amount by which one node's room
// exceeds its expected text, so that a text within the estimates never has
// a node find the buffer short.
struct PathOutline {
  PathToTextFault Fault; // Ok, MissingEnd or the header fault
  UINTN NodesEnd;
  UINTN Consumed;
  UINTN Expected;
};

PathOutline OutlinePath(const UINT8 *Bytes, UINTN PathSize) {
  UINTN Expected = 0;
  UINTN Slack = 0;
  UINTN Offset = 0;
  while (Offset < PathSize) {
    UINT16 Length = 0;
    const PathToTextFault Fault = CheckNodeAt(Bytes, Offset, PathSize, &Length);
    const UINT8 *Node = Bytes + Offset;
    // The end-of-path node ends the walk whatever its Length.
    if (Fault != PathToTextShortHeader && Node[0] == END_DEVICE_PATH_TYPE &&
        Node[1] == END_ENTIRE_DEVICE_PATH_SUBTYPE)
      return {PathToTextOk, Offset, Offset + (Fault == PathToTextOk ? Length : NodeHeaderSize),
              Expected + Slack};
    if (Fault != PathToTextOk)
      return {Fault, Offset, Offset, 0};
    const TextSize &Size = SizeOf(FindNodeKind(Node[0], Node[1]));
    const UINTN NodeExpected = Size.Expected.For(Length);
    const UINTN NodeRoom = Size.Room.For(Length);
    const UINTN NodeSlack = NodeRoom > NodeExpected ? NodeRoom - NodeExpected : 0;
    Expected += NodeExpected;
    if (NodeSlack > Slack)
      Slack = NodeSlack;
    Offset += Length;
  }
  return {PathToTextMissingEnd, Offset, Offset, Expected + Slack};
}

} // namespace

PathToTextResult DevicePathToText(const VOID *Path, UINTN PathSize, BOOLEAN DisplayOnly,
                                  BOOLEAN AllowShortcuts) {
  const UINT8 *Bytes = static_cast<const UINT8 *>(Path);
  const PathOutline Outline = OutlinePath(Bytes, PathSize);
  if (Outline.Fault != PathToTextOk && Outline.Fault != PathToTextMissingEnd)
    return Fail(Outline.Fault, Outline.Consumed);
  TextBuffer Buffer = {nullptr, 0, 0, 0};
  if (!Presize(&Buffer, Outline.Expected))
    return {nullptr, 0, PathToTextOutOfResources, 0, Outline.Consumed};
  // The outline has checked every header before NodesEnd.
  bool NeedSeparator = false;
  UINTN Offset = 0;
  while (Offset < Outline.NodesEnd) {
    const UINT8 *Node = Bytes + Offset;
    const UINT16 Length = ReadUnaligned16(Node + 2);
    Offset += Length;
    // The end of an instance is its "," alone, written here.
    if (IsEndInstance(Node, Length)) {
      if (!ReserveNodeText(&Buffer, EndInstanceTextSize.Room.For(Length)))
        return Release(&Buffer, {nullptr, 0, PathToTextOutOfResources, 0, Outline.Consumed});
      Buffer.Str[Buffer.Count++] = u',';
      Buffer.Str[Buffer.Count] = 0;
      NeedSeparator = false;
      continue;
    }
    const NodeToTextEntry *Kind = FindNodeKind(Node[0], Node[1]);
    if (!ReserveNodeText(&Buffer, SizeOf(Kind).Room.For(Length)))
      return Release(&Buffer, {nullptr, 0, PathToTextOutOfResources, 0, Outline.Consumed});
    // Every node's room counts its separator.
    if (NeedSeparator) {
      Buffer.Str[Buffer.Count++] = u'/';
      Buffer.Str[Buffer.Count] = 0;
    }
    AppendNode(&Buffer, Kind, Node, Length, DisplayOnly, AllowShortcuts);
    NeedSeparator = true;
  }
  return Finish(&Buffer, Outline.Fault, Outline.Consumed);
}

PathToTextResult DeviceNodeToText(const VOID *Node, UINTN NodeSize, BOOLEAN DisplayOnly,
                                  BOOLEAN AllowShortcuts) {
  const UINT8 *Bytes = static_cast<const UINT8 *>(Node);
  UINT16 Length = 0;
  PathToTextFault Fault = CheckNodeAt(Bytes, 0, NodeSize, &Length);
  if (Fault == PathToTextOk && Length != NodeSize)
    Fault = PathToTextTrailingBytes;
  if (Fault != PathToTextOk)
    return Fail(Fault, Fault == PathToTextTrailingBytes ? Length : 0);
  // Sized once, from the kind's row: one allocation for all but the rare
  // text that outgrows the row's room.
  const NodeToTextEntry *Kind = FindNodeKind(Bytes[0], Bytes[1]);
  TextBuffer Buffer = {nullptr, 0, 0, 0};
  if (!Presize(&Buffer, SizeOf(Kind).Room.For(Length)))
    return {nullptr, 0, PathToTextOutOfResources, 0, Length};
  AppendNode(&Buffer, Kind, Bytes, Length, DisplayOnly, AllowShortcuts);
  return Finish(&Buffer, PathToTextOk, Length);
}

const CHAR8 *PathToTextFaultText(PathToTextFault Fault) {
  switch (Fault) {
  case PathToTextOk:
    return "ok";
  case PathToTextMissingEnd:
    return "the path has no end-of-path node";
  case PathToTextShortHeader:
    return "fewer than 4 bytes left for a node header";
  case PathToTextLengthTooSmall:
    return "node Length below 4";
  case PathToTextLengthPastEnd:
    return "node Length past the end of the buffer";
  case PathToTextTrailingBytes:
    return "bytes after the node";
  case PathToTextOutOfResources:
    return "out of memory";
  }
  return "unknown fault";
}
