// SPDX-License-Identifier: MIT
// The shape of one node kind's catalogue record, read by both directions:
// its Type and SubType, its keyword (and the further keywords it answers
// to), the rule its Length must follow, its parser and renderer, and what
// its text is expected to take. The records themselves are in NodeKinds.h;
// the kinds that are a fixed layout get theirs from the layout.
#pragma once

#include "devicepath/fromtext/ParserFramework.h"
#include "platform/EfiTypes.h"

struct TextBuffer;

// A renderer reads Node (header and the fields of its kind), never changes
// it, and appends text. DisplayOnly selects shorter texts for a few kinds;
// AllowShortcuts lets messaging vendor nodes with a known GUID use their own
// keyword. The renderers trust the node: its Length fitting its kind is
// checked by whoever hands nodes to them.
typedef VOID NodeRendererFunction(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                                  BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts);
typedef NodeRendererFunction *NodeRenderer;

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

// Size is the fixed Length, or the least Length of a variable kind;
// ShortSize the older, shorter Length of IPv4 and IPv6, else 0.
struct LengthRule {
  FitRule Fit;
  UINT16 Size;
  UINT16 ShortSize;
};

constexpr LengthRule ExactLength(UINT16 Size) {
  return {FitExact, Size, 0};
}

// Characters of a node's text with its separator, from its Length:
// Length * HalfCharsPerByte / 2 + Extra.
struct TextEstimate {
  UINT8 HalfCharsPerByte;
  UINT8 Extra;

  constexpr UINTN For(UINT16 Length) const {
    return static_cast<UINTN>(Length) * HalfCharsPerByte / 2 + Extra;
  }
};

// What the walker sizes a text by: Expected, what the text usually takes
// (the whole path is sized from the sum), and Room, the most it is expected
// to take, reserved before the node is rendered so that its appends seldom
// find the buffer short.
struct TextSize {
  TextEstimate Expected;
  TextEstimate Room;
};

// Numbers, GUIDs and keywords: about two characters a byte and the keyword
// usually, three a byte at most. Every kind without a size of its own, and
// every node without a kind.
inline constexpr TextSize FieldsTextSize = {{4, 8}, {6, 10}};

// A further keyword a kind answers to, with its own parser; an empty
// Keyword for none.
struct ShortcutKeyword {
  const CHAR16 *Keyword;
  NodeParser Parser;
};

// How a kind's keyword is parsed: by a parser of its own, or by a fill body
// that the framework calls with the kind's Params parameters and its new
// node (ParseFilledNode), made at the kind's fixed Length or, for a kind
// whose Length depends on its text, at the Length its size body gives
// (ParseSizedNode). Fills and Sizes say which, since a sanitizer build
// cannot compare a function's address at compile time.
struct KindParser {
  NodeParser Own;
  NodeFillFunction *Fill;
  NodeSizeFunction *Size;
  UINT8 Params;
  bool Fills;
  bool Sizes;

  constexpr KindParser(NodeParser Parser)
      : Own(Parser), Fill(nullptr), Size(nullptr), Params(0), Fills(false), Sizes(false) {}
  constexpr KindParser(UINT8 Count, NodeFillFunction *Body)
      : Own(nullptr), Fill(Body), Size(nullptr), Params(Count), Fills(true), Sizes(false) {}
  constexpr KindParser(UINT8 Count, NodeSizeFunction *Sizing, NodeFillFunction *Body)
      : Own(nullptr), Fill(Body), Size(Sizing), Params(Count), Fills(true), Sizes(true) {}
};

// The fill body Body of a kind of fixed Length whose text has Count
// parameters.
constexpr KindParser Filled(UINT8 Count, NodeFillFunction *Body) {
  return {Count, Body};
}

// The size body Sizing and fill body Body of a kind whose Length depends on
// its text of Count parameters.
constexpr KindParser Sized(UINT8 Count, NodeSizeFunction *Sizing, NodeFillFunction *Body) {
  return {Count, Sizing, Body};
}

struct NodeKind {
  UINT8 Type;
  UINT8 SubType;
  // Empty (and Parser NULL) for a kind without a keyword. The tables are
  // built from the characters, never from a comparison of addresses, which
  // a sanitizer build cannot make at compile time.
  const CHAR16 *Keyword;
  KindParser Parser;
  ShortcutKeyword Shortcut;
  LengthRule Length;
  NodeRenderer Renderer;
  TextSize Size;
};
