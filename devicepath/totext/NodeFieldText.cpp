// SPDX-License-Identifier: MIT
// Field-driven append for the fixed-layout renderers.
#include "devicepath/totext/NodeFieldText.h"

// Reads the fields into zeroed 64-bit slots, then appends the format from its split; Pieces must
// come from this same Layout's format.
VOID AppendNodeFields(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                      const FixedLayout &Layout, const FormatPieces &Pieces) {
  const UINT8 *Bytes = NodeBytes(Node);
  UINT64 Slots[MaxLayoutSlots] = {};
  ReadLayoutSlots(Layout, Bytes, Slots);
  AppendPieces(Buffer, Layout.Format, Pieces, Slots);
}
