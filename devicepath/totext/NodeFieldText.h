// SPDX-License-Identifier: MIT
// Appends the text of a fixed layout: its format with each field of the
// node read at its offset, the shape of every plain fixed-layout renderer.
#pragma once

#include "devicepath/DevicePathNodes.h"
#include "devicepath/totext/TextBuffer.h"

VOID AppendNodeFields(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                      const FixedLayout &Layout);
