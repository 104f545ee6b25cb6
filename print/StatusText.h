// The texts that "%r" prints for EFI_SUCCESS, the five warnings and the error
// codes 1 to 33.
#pragma once

#include "platform/EfiTypes.h"

// Entries 0 to 5: status values 0 to 5. Entries 6 to 38: error codes 1 to 33
// (entry = code + 5).
inline constexpr UINTN StatusTextCount = 39;
extern const CHAR8 *const StatusTextTable[StatusTextCount];
