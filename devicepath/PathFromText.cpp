#include "devicepath/PathFromText.h"

#include "base/Memory.h"
#include "base/NumericText.h"
#include "base/Pool.h"
#include "devicepath/DevicePathNodes.h"
#include "devicepath/fromtext/NodeParsers.h"
#include "platform/ServiceTables.h"

namespace {

// The path being built: one pool buffer grown by doubling.
struct PathBuilder {
  UINT8 *Bytes;
  UINTN Size;
  UINTN Capacity;
};

bool AppendBytes(PathBuilder *Builder, const VOID *Bytes, UINTN Count) {
  if (Builder->Capacity - Builder->Size < Count) {
    UINTN NewCapacity = Builder->Capacity == 0 ? 64 : Builder->Capacity;
    while (NewCapacity - Builder->Size < Count)
      NewCapacity *= 2;
    auto *Grown = static_cast<UINT8 *>(PoolReallocate(Builder->Size, NewCapacity, Builder->Bytes));
    if (Grown == nullptr)
      return false;
    Builder->Bytes = Grown;
    Builder->Capacity = NewCapacity;
  }
  CopyBytes(Builder->Bytes + Builder->Size, Bytes, Count);
  Builder->Size += Count;
  return true;
}

bool AppendEndNode(PathBuilder *Builder, UINT8 SubType) {
  const UINT8 End[NodeHeaderSize] = {END_DEVICE_PATH_TYPE, SubType, NodeHeaderSize, 0};
  return AppendBytes(Builder, End, sizeof(End));
}

const NodeFromTextEntry *FindEntry(const CHAR16 *Keyword, UINTN Length) {
  for (const NodeFromTextEntry *Entry = NodeFromTextTable; Entry->Keyword != nullptr; ++Entry) {
    UINTN I = 0;
    while (I < Length && Entry->Keyword[I] == Keyword[I])
      ++I;
    if (I == Length && Entry->Keyword[I] == 0)
      return Entry;
  }
  return nullptr;
}

struct NodeOutcome {
  EFI_DEVICE_PATH_PROTOCOL *Node;
  PathFromTextFault Fault;
  UINTN Position;
};

// A file path node holding Text[0 .. Count).
NodeOutcome FilePathNode(const CHAR16 *Text, UINTN Count, UINTN Start) {
  UINTN Length = FilePathNode::PathName + (Count + 1) * sizeof(CHAR16);
  if (Length > 0xFFFF)
    return {nullptr, PathFromTextParserFailed, Start};
  auto *Node = static_cast<EFI_DEVICE_PATH_PROTOCOL *>(PoolAllocate(Length));
  if (Node == nullptr)
    return {nullptr, PathFromTextOutOfResources, Start};
  Node->Type = MEDIA_DEVICE_PATH;
  Node->SubType = MEDIA_FILEPATH_DP;
  SetNodeLength(Node, static_cast<UINT16>(Length));
  UINT8 *Name = NodeBytes(Node) + FilePathNode::PathName;
  for (UINTN I = 0; I < Count; ++I)
    WriteUnaligned16(Name + 2 * I, Text[I]);
  WriteUnaligned16(Name + 2 * Count, 0);
  return {Node, PathFromTextOk, Start};
}

// One node from Text[Start .. End), which is balanced (the splitter checked).
// With Findings set, the parser runs under a strict check of its text.
NodeOutcome ParseNodeText(const CHAR16 *Text, UINTN Start, UINTN End, TextFindingList *Findings) {
  UINTN Open = Start;
  while (Open < End && Text[Open] != u'(')
    ++Open;
  if (Open == End)
    return FilePathNode(Text + Start, End - Start, Start);

  UINTN Depth = 0;
  UINTN Close = Open;
  for (; Close < End; ++Close) {
    if (Text[Close] == u'(')
      ++Depth;
    else if (Text[Close] == u')' && --Depth == 0)
      break;
  }
  if (Close + 1 != End)
    return {nullptr, PathFromTextTrailingText, Close + 1};

  const NodeFromTextEntry *Entry = FindEntry(Text + Start, Open - Start);
  if (Entry == nullptr)
    return {nullptr, PathFromTextUnknownKeyword, Start};
  // The parser consumes a writable, NUL-terminated copy of the parameters.
  const UINTN ParamsLength = Close - Open - 1;
  auto *Params = static_cast<CHAR16 *>(
      PoolAllocateTerminatedCopy(ParamsLength * sizeof(CHAR16), Text + Open + 1, sizeof(CHAR16)));
  if (Params == nullptr)
    return {nullptr, PathFromTextOutOfResources, Start};
  EFI_DEVICE_PATH_PROTOCOL *Node;
  if (Findings != nullptr) {
    NodeTextCheck Check;
    BeginNodeTextCheck(&Check, Params, ParamsLength, Open + 1, Entry->Keyword, Findings);
    Node = Entry->Parser(Params);
    EndNodeTextCheck(&Check);
  } else {
    Node = Entry->Parser(Params);
  }
  gBS->FreePool(Params);
  if (Node == nullptr)
    return {nullptr, PathFromTextParserFailed, Start};
  return {Node, PathFromTextOk, Start};
}

// The state of one walk over the text: the path so far and the first fault.
struct Walk {
  PathBuilder Builder;
  UINTN Nodes;
  PathFromTextFault Fault;
  UINTN Position;
  TextFindingList *Findings; // NULL: the lenient reading alone
};

void WalkText(const CHAR16 *Text, UINTN TextLength, Walk *W, bool WholePath) {
  UINTN Start = 0;
  UINTN Depth = 0;
  UINTN FirstOpen = 0;
  for (UINTN I = 0; I <= TextLength; ++I) {
    CHAR16 C = I < TextLength ? Text[I] : 0;
    if (C == u'(') {
      if (Depth++ == 0)
        FirstOpen = I;
      continue;
    }
    if (C == u')') {
      if (Depth == 0) {
        W->Fault = PathFromTextUnbalanced;
        W->Position = I;
        return;
      }
      --Depth;
      continue;
    }
    bool Separator = WholePath && Depth == 0 && (C == u'/' || C == u',');
    if (C != 0 && !Separator)
      continue;
    if (C == 0 && Depth != 0) {
      W->Fault = PathFromTextUnbalanced;
      W->Position = FirstOpen;
      return;
    }
    if (I - Start > StringLengthLimit) {
      W->Fault = PathFromTextTooLong;
      W->Position = Start;
      return;
    }
    if (I > Start) {
      NodeOutcome Outcome = ParseNodeText(Text, Start, I, W->Findings);
      if (Outcome.Node == nullptr) {
        W->Fault = Outcome.Fault;
        W->Position = Outcome.Position;
        return;
      }
      if (WholePath && Outcome.Node->Type == END_DEVICE_PATH_TYPE &&
          Outcome.Node->SubType == END_ENTIRE_DEVICE_PATH_SUBTYPE) {
        gBS->FreePool(Outcome.Node);
        W->Fault = PathFromTextEndNode;
        W->Position = Start;
        return;
      }
      bool Stored = AppendBytes(&W->Builder, Outcome.Node, NodeLength(Outcome.Node));
      gBS->FreePool(Outcome.Node);
      if (!Stored) {
        W->Fault = PathFromTextOutOfResources;
        W->Position = Start;
        return;
      }
      ++W->Nodes;
    }
    if (C == u',' && !AppendEndNode(&W->Builder, END_INSTANCE_DEVICE_PATH_SUBTYPE)) {
      W->Fault = PathFromTextOutOfResources;
      W->Position = I;
      return;
    }
    Start = I + 1;
  }
}

PathFromTextResult Run(const CHAR16 *Text, bool WholePath, TextFindingList *Findings) {
  if (Findings != nullptr)
    Findings->Count = 0;
  // A whole path is as long as its nodes make it (a million nodes render to
  // millions of characters); the limit that bounds every conversion applies
  // to each node text (WalkText).
  const UINTN TextLength = WideStrLenBounded(Text, ~static_cast<UINTN>(0));
  Walk W = {{nullptr, 0, 0}, 0, PathFromTextOk, 0, Findings};
  WalkText(Text, TextLength, &W, WholePath);
  if (W.Fault == PathFromTextOk) {
    if (WholePath) {
      if (!AppendEndNode(&W.Builder, END_ENTIRE_DEVICE_PATH_SUBTYPE)) {
        W.Fault = PathFromTextOutOfResources;
        W.Position = TextLength;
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
