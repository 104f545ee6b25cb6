// SPDX-License-Identifier: MIT
// JSON text as both tools write it: two-space indent, one line end. Bytes in
// strings that are not UTF-8 (a file name, a message quoting one) are
// replaced by U+FFFD, so the output is always valid JSON; the characters a
// terminal acts on are written as JSON escapes (\u001b, \u202e), so the
// data is kept and a terminal shows the escape.
#pragma once

#include "tools/common/TextCodec.h"

#include <nlohmann/json.hpp>

#include <string>

namespace tool {

inline std::string JsonText(const nlohmann::json &J) {
  return EscapeControls(J.dump(2, ' ', false, nlohmann::json::error_handler_t::replace),
                        EscapeStyle::Json) +
         "\n";
}

} // namespace tool
