// SPDX-License-Identifier: MIT
// How a decoded load option is shown: text lines for people (control
// characters escaped, so a description cannot forge a line) and a JSON
// object for scripts (strings kept, escaped as JSON escapes them).
#pragma once

#include "tools/devpath/LoadOption.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace devpath {

std::string LoadOptionText(const LoadOption &Option);
// Description and paths on one line, for a listing, parted by tabs.
std::string LoadOptionLine(const LoadOption &Option);
// The optional data for a listing: UCS-2 "..." or ASCII "..." when it is
// text, else its size, hex and the strings in it; empty when there is none.
std::string OptionalDataLine(const LoadOption &Option);
nlohmann::json LoadOptionJson(const LoadOption &Option);

} // namespace devpath
