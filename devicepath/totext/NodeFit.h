// SPDX-License-Identifier: MIT
// Whether a node's Length fits its kind, so that its renderer reads nothing
// outside the node. Whole-path walkers check every node with this before
// handing it to its renderer; a node that does not fit is rendered in the
// generic form instead.
#pragma once

#include "devicepath/DevicePathNodes.h"
#include "devicepath/totext/NodeRenderers.h"

// Node points at Length readable bytes (the header included) and Kind is
// the row of its Type and SubType (FindNodeKind). AllowShortcuts matters for
// messaging vendor nodes, whose shortcut texts read fields past the GUID.
BOOLEAN NodeFitsItsKind(const NodeToTextEntry &Kind, const UINT8 *Node, UINT16 Length,
                        BOOLEAN AllowShortcuts);
