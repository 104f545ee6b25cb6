// SPDX-License-Identifier: MIT
// The UEFI names of status values, for reports written by host tools.
#pragma once

#include "platform/EfiTypes.h"

#include <string>

namespace sim {

// "EFI_SUCCESS", "EFI_NOT_FOUND", "EFI_WARN_STALE_DATA", ...; for a value
// the UEFI standard does not name, "unknown error", "unknown warning"
// or (for the OEM and reserved ranges) "unknown status".
std::string StatusName(EFI_STATUS Status);

// "0x" and 16 upper-case hex digits.
std::string StatusHex(EFI_STATUS Status);

} // namespace sim
