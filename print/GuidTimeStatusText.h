// SPDX-License-Identifier: MIT
// The texts of the "g" (GUID), "t" (EFI_TIME) and "r" (EFI_STATUS) items.
#pragma once

#include "platform/EfiTypes.h"

namespace format_detail {

// The engine's per-call scratch area: number digits, or the text of one
// "g", "t" or "r" item.
inline constexpr UINTN ScratchSize = 40;

// Characters in the text of a non-NULL "g" item: 8-4-4-4-12 digits.
inline constexpr UINTN GuidTextLength = 36;

// The ASCII text of a "g", "t" or "r" item (Conversion is that character)
// whose argument slot holds Argument: a constant text, or one formatted into
// Scratch (ScratchSize bytes). *Length receives the number of characters before its terminator.
const CHAR8 *UefiItemText(UINTN Conversion, UINT64 Argument, CHAR8 *Scratch, UINTN *Length);

} // namespace format_detail
