// SPDX-License-Identifier: MIT
#include "devicepath/PathFromText.h"

#include "base/Memory.h"
#include "base/NumericText.h"
#include "base/Pool.h"
#include "devicepath/DevicePathNodes.h"
#include "devicepath/fromtext/NodeParsers.h"
#include "platform/ServiceTables.h"

namespace {

// The path being built: one pool buffer, doubled when short. Growth copies
// only the bytes written; nothing reads past Size.
struct PathBuilder {
  UINT8 *Bytes;
  UINTN Size;
  UINTN Capacity;
};

// The first buffer holds a typical boot path (about 120 bytes) whole.
constexpr UINTN FirstPathCapacity = 256;

// Room for Count more bytes; false when the pool refuses.
bool ReserveBytes(PathBuilder *Builder, UINTN Count) {
  if (Builder->Capacity - Builder->Size >= Count)
    return true;
  UINTN NewCapacity = Builder->Capacity == 0 ? FirstPathCapacity : 2 * Builder->Capacity;
  while (NewCapacity - Builder->Size < Count)
    NewCapacity *= 2;
  auto *Grown = static_cast<UINT8 *>(PoolGrow(Builder->Bytes, Builder->Size, NewCapacity));
  if (Grown == nullptr)
    return false;
  Builder->Bytes = Grown;
  Builder->Capacity = NewCapacity;
  return true;
}

// An end node of SubType, written in place.
bool AppendEndNode(PathBuilder *Builder, UINT8 SubType) {
  if (!ReserveBytes(Builder, NodeHeaderSize))
    return false;
  UINT8 *End = Builder->Bytes + Builder->Size;
  End[0] = END_DEVICE_PATH_TYPE;
  End[1] = SubType;
  WriteUnaligned16(End + 2, NodeHeaderSize);
  Builder->Size += NodeHeaderSize;
  return true;
}

// The node sink of the walk, installed once around it: CreateNode reserves
// a parser's node at the end of the path being built. Refused notes a
// buffer that could not grow, so that the walk reports memory, not a
// parser, at fault.
struct PathSink {
  NodeSink Base; // first: the sink CreateNode is handed is this record
  PathBuilder *Builder;
  bool Refused;
};

UINT8 *ReserveNode(NodeSink *Base, UINTN Length) {
  PathSink *Sink = reinterpret_cast<PathSink *>(Base);
  if (!ReserveBytes(Sink->Builder, Length)) {
    Sink->Refused = true;
    return nullptr;
  }
  return Sink->Builder->Bytes + Sink->Builder->Size;
}

// The parameters' writable copy, one node at a time: in the walk's own
// array while they are short, else in a pool buffer of the walk's that
// doubles as longer ones come.
struct ParamScratch {
  CHAR16 *Text;
  UINTN Capacity; // characters, terminator included
  CHAR16 Inline[256];
};

// Text[0 .. Count) and a terminator in the scratch; NULL when the pool
// refuses a larger buffer.
CHAR16 *CopyParams(ParamScratch *Scratch, const CHAR16 *Text, UINTN Count) {
  if (Count >= Scratch->Capacity) {
    UINTN NewCapacity = 2 * Scratch->Capacity;
    if (NewCapacity <= Count)
      NewCapacity = Count + 1;
    // Nothing of the earlier parameters is kept; the inline array is the
    // walk's own, not the pool's.
    CHAR16 *Old = Scratch->Text != Scratch->Inline ? Scratch->Text : nullptr;
    auto *Grown = static_cast<CHAR16 *>(PoolGrow(Old, 0, NewCapacity * sizeof(CHAR16)));
    if (Grown == nullptr)
      return nullptr;
    Scratch->Text = Grown;
    Scratch->Capacity = NewCapacity;
  }
  CopyBytes(Scratch->Text, Text, Count * sizeof(CHAR16));
  Scratch->Text[Count] = 0;
  return Scratch->Text;
}

// The commas the scan notes inside a node's parentheses, for NextParam
// (NodeSink); a node with more has its parameters scanned again instead.
constexpr UINTN MaxNotedCommas = 32;

// The state of one walk over the text: the path so far, the scratch for
// the parameters, the current node's commas, and the first fault.
struct Walk {
  PathBuilder Builder;
  PathSink Sink;
  ParamScratch Scratch;
  UINT32 Commas[MaxNotedCommas]; // offsets from the character after the "("
  UINTN CommaCount;              // above MaxNotedCommas: too many to note
  UINTN Nodes;
  PathFromTextFault Fault;
  UINTN Position;
  TextFindingList *Findings; // NULL: the lenient reading alone
};

bool Fail(Walk *W, PathFromTextFault Fault, UINTN Position) {
  W->Fault = Fault;
  W->Position = Position;
  return false;
}

// A file path node holding Text[0 .. Count), written straight into the path.
bool AppendFilePathNode(Walk *W, const CHAR16 *Text, UINTN Count, UINTN Start) {
  const UINTN Length = FilePathNode::PathName + (Count + 1) * sizeof(CHAR16);
  if (Length > 0xFFFF)
    return Fail(W, PathFromTextParserFailed, Start);
  if (!ReserveBytes(&W->Builder, Length))
    return Fail(W, PathFromTextOutOfResources, Start);
  UINT8 *Node = W->Builder.Bytes + W->Builder.Size;
  Node[0] = MEDIA_DEVICE_PATH;
  Node[1] = MEDIA_FILEPATH_DP;
  WriteUnaligned16(Node + 2, static_cast<UINT16>(Length));
  UINT8 *Name = Node + FilePathNode::PathName;
  for (UINTN I = 0; I < Count; ++I)
    WriteUnaligned16(Name + 2 * I, Text[I]);
  WriteUnaligned16(Name + 2 * Count, 0);
  W->Builder.Size += Length;
  ++W->Nodes;
  return true;
}

// Where the walk found a node text's parentheses: the first "(" and the
// ")" that closes it.
constexpr UINTN NoPosition = ~static_cast<UINTN>(0);

// The node of Text[Start .. End), balanced, with its first "(" at Open
// (NoPosition: none) and the matching ")" at Close.
bool AppendNodeText(Walk *W, const CHAR16 *Text, UINTN Start, UINTN End, UINTN Open, UINTN Close,
                    bool WholePath) {
  if (Open == NoPosition)
    return AppendFilePathNode(W, Text + Start, End - Start, Start);
  if (Close + 1 != End)
    return Fail(W, PathFromTextTrailingText, Close + 1);
  const NodeFromTextEntry *Entry = FindNodeKeyword(Text + Start, Open - Start);
  if (Entry == nullptr)
    return Fail(W, PathFromTextUnknownKeyword, Start);
  // The parser consumes a writable, NUL-terminated copy of the parameters;
  // with Findings set, it runs under a strict check of that text.
  const UINTN ParamsLength = Close - Open - 1;
  CHAR16 *Params = CopyParams(&W->Scratch, Text + Open + 1, ParamsLength);
  if (Params == nullptr)
    return Fail(W, PathFromTextOutOfResources, Start);
  // The parser's node is written at the end of the path (PathSink), and
  // its parameters end at the commas the scan noted.
  NodeSink &Sink = W->Sink.Base;
  Sink.Params = Params;
  Sink.ParamsEnd = Params + ParamsLength;
  Sink.NextParam = nullptr;
  if (W->CommaCount <= MaxNotedCommas) {
    Sink.NextParam = Params;
    Sink.Comma = W->Commas;
    Sink.LastComma = W->Commas + W->CommaCount;
  }
  W->Sink.Refused = false;
  EFI_DEVICE_PATH_PROTOCOL *Node;
  if (W->Findings != nullptr) {
    NodeTextCheck Check;
    BeginNodeTextCheck(&Check, Params, ParamsLength, Open + 1, Entry->Keyword, W->Findings);
    Node = Entry->Parser(Params);
    EndNodeTextCheck(&Check);
  } else {
    Node = Entry->Parser(Params);
  }
  if (Node == nullptr)
    return Fail(W, W->Sink.Refused ? PathFromTextOutOfResources : PathFromTextParserFailed, Start);
  if (WholePath && Node->Type == END_DEVICE_PATH_TYPE &&
      Node->SubType == END_ENTIRE_DEVICE_PATH_SUBTYPE)
    return Fail(W, PathFromTextEndNode, Start); // reserved, never committed
  // Commit: the node already lies where the path goes on.
  W->Builder.Size += NodeLength(Node);
  ++W->Nodes;
  return true;
}

// The characters the scan stops at, as bits of the code units 0 to 47.
constexpr UINT64 WalkStops = static_cast<UINT64>(1) << 0 | static_cast<UINT64>(1) << u'(' |
                             static_cast<UINT64>(1) << u')' | static_cast<UINT64>(1) << u',' |
                             static_cast<UINT64>(1) << u'/';

// One scan over the text: each node text is read once, up to the separator
// that ends it ("/" or "," outside parentheses) or the end, noting its
// first "(" and the ")" that closes it; then its node is built. A single
// node's text holds no separator: one there starts a second node.
// Returns the position of the text's terminator, or of the fault.
UINTN WalkText(const CHAR16 *Text, Walk *W, bool WholePath) {
  UINTN I = 0;
  for (;;) {
    const UINTN Start = I;
    UINTN Depth = 0;
    UINTN Open = NoPosition;
    UINTN Close = NoPosition;
    UINTN LastOpen = 0; // the latest "(" at depth 0, for an unclosed one
    UINTN Commas = 0;
    CHAR16 C;
    for (;; ++I) {
      // Every character that means something to the walk lies at or below
      // "/": letters, digits and most punctuation take one comparison, the
      // others below "/" (".", "-", " " among them) one more test.
      while (Text[I] > u'/' || ((WalkStops >> Text[I]) & 1) == 0)
        ++I;
      C = Text[I];
      if (C == u'(') {
        if (Depth++ == 0) {
          LastOpen = I;
          if (Open == NoPosition)
            Open = I;
        }
      } else if (C == u')') {
        if (Depth == 0) {
          Fail(W, PathFromTextUnbalanced, I);
          return I;
        }
        if (--Depth == 0 && Close == NoPosition)
          Close = I;
      } else if (C == u',') {
        if (Depth == 0)
          break;
        // Inside parentheses, so after the node's first "(". Commas past
        // the ")" that closes it belong to trailing text, which the node
        // refuses.
        if (Commas < MaxNotedCommas)
          W->Commas[Commas] = static_cast<UINT32>(I - Open - 1);
        ++Commas;
      } else if (C == 0 || (Depth == 0 && C == u'/')) {
        break;
      }
    }
    W->CommaCount = Commas;
    if (C == 0 && Depth != 0) {
      Fail(W, PathFromTextUnbalanced, LastOpen);
      return I;
    }
    // The limit that bounds every conversion applies to each node text: a
    // whole path is as long as its nodes make it.
    if (I - Start > StringLengthLimit) {
      Fail(W, PathFromTextTooLong, Start);
      return I;
    }
    if (I > Start && !AppendNodeText(W, Text, Start, I, Open, Close, WholePath))
      return I;
    if (C == 0)
      return I;
    if (!WholePath) {
      Fail(W, PathFromTextNotOneNode, I);
      return I;
    }
    if (C == u',' && !AppendEndNode(&W->Builder, END_INSTANCE_DEVICE_PATH_SUBTYPE)) {
      Fail(W, PathFromTextOutOfResources, I);
      return I;
    }
    ++I;
  }
}

PathFromTextResult Run(const CHAR16 *Text, bool WholePath, TextFindingList *Findings) {
  if (Findings != nullptr)
    Findings->Count = 0;
  if (Text == nullptr)
    Text = u"";
  // The inline scratch is written before it is read: no fill.
  Walk W;
  W.Builder = {nullptr, 0, 0};
  W.Sink = {{ReserveNode, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, &W.Builder, false};
  W.Scratch.Text = W.Scratch.Inline;
  W.Scratch.Capacity = sizeof(W.Scratch.Inline) / sizeof(W.Scratch.Inline[0]);
  W.Nodes = 0;
  W.Fault = PathFromTextOk;
  W.Position = 0;
  W.Findings = Findings;
  BeginNodeSink(&W.Sink.Base);
  const UINTN End = WalkText(Text, &W, WholePath);
  EndNodeSink(&W.Sink.Base);
  if (W.Scratch.Text != W.Scratch.Inline)
    gBS->FreePool(W.Scratch.Text);
  if (W.Fault == PathFromTextOk) {
    if (WholePath) {
      if (!AppendEndNode(&W.Builder, END_ENTIRE_DEVICE_PATH_SUBTYPE)) {
        W.Fault = PathFromTextOutOfResources;
        W.Position = End;
      }
    } else if (W.Nodes != 1) {
      W.Fault = PathFromTextNotOneNode;
    }
  }
  if (W.Fault != PathFromTextOk) {
    if (W.Builder.Bytes != nullptr)
      gBS->FreePool(W.Builder.Bytes);
    return {nullptr, 0, W.Fault, W.Position};
  }
  return {W.Builder.Bytes, W.Builder.Size, PathFromTextOk, 0};
}

} // namespace

PathFromTextResult TextToDevicePath(const CHAR16 *Text) {
  return Run(Text, true, nullptr);
}

PathFromTextResult TextToDeviceNode(const CHAR16 *Text) {
  return Run(Text, false, nullptr);
}

PathFromTextResult TextToDevicePathChecked(const CHAR16 *Text, TextFindingList *Findings) {
  return Run(Text, true, Findings);
}

PathFromTextResult TextToDeviceNodeChecked(const CHAR16 *Text, TextFindingList *Findings) {
  return Run(Text, false, Findings);
}

const CHAR8 *PathFromTextFaultText(PathFromTextFault Fault) {
  switch (Fault) {
  case PathFromTextOk:
    return "ok";
  case PathFromTextTooLong:
    return "node text longer than 1000000 characters";
  case PathFromTextUnknownKeyword:
    return "unknown node keyword";
  case PathFromTextUnbalanced:
    return "unbalanced parenthesis";
  case PathFromTextTrailingText:
    return "text after the closing parenthesis";
  case PathFromTextParserFailed:
    return "the node could not be built";
  case PathFromTextNotOneNode:
    return "not exactly one node";
  case PathFromTextOutOfResources:
    return "out of memory";
  case PathFromTextEndNode:
    return "an end-of-path node inside the path";
  }
  return "unknown fault";
}
