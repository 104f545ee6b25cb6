// SPDX-License-Identifier: MIT
// Whole device paths and single nodes, binary to text. The walker checks the
// structure of the path and the Length of every node against its kind before
// a renderer sees it; a node that does not fit, or has no renderer, is
// rendered losslessly in the generic form, which parses back to the same
// bytes.
#pragma once

#include "platform/EfiTypes.h"

enum PathToTextFault : UINT32 {
  PathToTextOk = 0,
  PathToTextMissingEnd,     // rendered, but the buffer ends without an end-of-path node
  PathToTextShortHeader,    // fewer than 4 bytes left where a node should start
  PathToTextLengthTooSmall, // a node Length below 4
  PathToTextLengthPastEnd,  // a node Length reaching past the end of the buffer
  PathToTextTrailingBytes,  // single node: bytes after the node
  PathToTextOutOfResources, // the text could not be allocated
};

struct PathToTextResult {
  CHAR16 *Text; // pool buffer owned by the caller (FreePool); NULL on a fault
  UINTN Length; // characters in Text, terminator not counted
  PathToTextFault Fault;
  UINTN FaultOffset; // byte offset of the node at fault
  UINTN Consumed;    // bytes walked, the end-of-path node included
};

// Renders the path in Path[0 .. PathSize). Nodes are joined with "/",
// instances with ","; the end-of-path node ends the walk and any bytes after
// it are ignored. Without an end-of-path node the nodes are still rendered
// and Fault is PathToTextMissingEnd with Text set.
PathToTextResult DevicePathToText(const VOID *Path, UINTN PathSize, BOOLEAN DisplayOnly,
                                  BOOLEAN AllowShortcuts);

// Renders the one node that fills Node[0 .. NodeSize).
PathToTextResult DeviceNodeToText(const VOID *Node, UINTN NodeSize, BOOLEAN DisplayOnly,
                                  BOOLEAN AllowShortcuts);

const CHAR8 *PathToTextFaultText(PathToTextFault Fault);
