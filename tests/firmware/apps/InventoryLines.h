// SPDX-License-Identifier: MIT
// The lines of the path inventory: one per device path the firmware hands
// out, with its bytes, our texts and the firmware's own texts. The same code
// runs in PathInventory.efi and in the host tests.
//
// Line layout, fields separated by a tab:
//   path <origin> <hex> <walk> <ours plain> <ours short> <fw plain> <fw short>
//   options <hex>
//   note <origin> <text>
// <hex> is the bytes measured by MeasureFirmwarePath, upper-case, "-" when
// empty; <walk> is "ok" or our walker's fault and the byte offset of the node
// at fault. Each text field is "=" and the text, or "!" and why there is
// none. "plain" has DisplayOnly and AllowShortcuts clear, "short" both set.
// In every text a code unit outside printable ASCII, a tab, or "^" itself is
// written as "^" and four upper-case hex digits, so that a line stays one
// line of ASCII whatever the firmware's text holds.
#pragma once

#include "platform/EfiDevicePathProtocols.h"

// The most bytes of one firmware path the inventory reads.
inline constexpr UINTN InventoryPathLimit = 0x4000;

// The size of the path at Path for our walker: the bytes up to and including
// its end-of-path node. Only node headers are read, and never a byte past
// Limit: a node with a Length below 4, or one that would reach past Limit,
// ends the measure after its header, so the walker reports it.
UINTN MeasureFirmwarePath(const UINT8 *Path, UINTN Limit);

typedef VOID (*InventoryLineSink)(const CHAR16 *Line, VOID *Context);

// Emits the line for Path[0 .. Size). Firmware may be NULL (no to-text
// protocol); it is asked only for a path our walker found well formed.
VOID EmitInventoryLine(const CHAR16 *Origin, const UINT8 *Path, UINTN Size,
                       const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL *Firmware, InventoryLineSink Sink,
                       VOID *Context);

// Emits "options <hex>" with the LoadOptions the image was started with
// ("-" for none), at most InventoryPathLimit bytes of them.
VOID EmitInventoryOptions(const VOID *Options, UINT32 Size, InventoryLineSink Sink, VOID *Context);

// Emits "note <origin> <text>" for what the inventory could not read.
VOID EmitInventoryNote(const CHAR16 *Origin, const CHAR16 *Text, InventoryLineSink Sink,
                       VOID *Context);
