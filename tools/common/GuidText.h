// SPDX-License-Identifier: MIT
// GUID text for the host tools, through the project's own TextToGuid and the
// format engine's "%g", so the tools read and write what the libraries do.
#pragma once

#include "platform/EfiTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace tool {

// Exactly 8-4-4-4-12 hex digits, either case, no braces, nothing after.
std::optional<EFI_GUID> ParseGuid(std::string_view Text);

// Upper case, as "%g" writes it.
std::string GuidText(const EFI_GUID &Guid);

} // namespace tool
