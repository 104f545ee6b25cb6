// SPDX-License-Identifier: MIT
// Whole device paths and single nodes, text to binary. The text is split into
// instances at "," and into nodes at "/", both only outside parentheses. A
// node text Keyword(...) goes to the parser its whole keyword names, exactly
// and case-sensitively, with a writable copy of the text between the
// parentheses; a node text without parentheses becomes a file path node
// holding that text. Empty node texts produce no node.
#pragma once

#include "devicepath/TextFindings.h"
#include "platform/EfiTypes.h"

enum PathFromTextFault : UINT32 {
  PathFromTextOk = 0,
  PathFromTextTooLong,        // a node text longer than StringLengthLimit characters
  PathFromTextUnknownKeyword, // no parser has this keyword
  PathFromTextUnbalanced,     // a parenthesis without its partner
  PathFromTextTrailingText,   // text after the ")" that closes a node
  PathFromTextParserFailed,   // the parser returned no node
  PathFromTextNotOneNode,     // single node: none, or more than one
  PathFromTextOutOfResources,
  PathFromTextEndNode, // a node text that is an end-of-path node, inside a whole path
};

struct PathFromTextResult {
  UINT8 *Path; // pool buffer owned by the caller (FreePool); NULL on a fault
  UINTN Size;  // bytes in Path
  PathFromTextFault Fault;
  UINTN FaultPosition; // index of the character at fault, from 0
};

// The path closed by the end-of-path node, instances separated by
// end-of-instance nodes. An empty text gives the end-of-path node alone. A
// node text that parses to an end-of-path node (such as Path(0x7F,0xFF,)) is
// refused: the nodes after it would vanish from the binary path.
PathFromTextResult TextToDevicePath(const CHAR16 *Text);

// Exactly one node, without an end node. A "/" or "," outside parentheses
// is refused as a second node (PathFromTextNotOneNode at the separator), as
// is a text without a node.
PathFromTextResult TextToDeviceNode(const CHAR16 *Text);

// The same conversions with the strict reading besides: the same result and
// bytes, and Findings (which may be NULL) filled as TextFindings.h says, node
// by node in text order. After a fault it holds the findings of the nodes
// read before it.
PathFromTextResult TextToDevicePathChecked(const CHAR16 *Text, TextFindingList *Findings);
PathFromTextResult TextToDeviceNodeChecked(const CHAR16 *Text, TextFindingList *Findings);

const CHAR8 *PathFromTextFaultText(PathFromTextFault Fault);
