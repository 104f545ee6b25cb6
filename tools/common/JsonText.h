// SPDX-License-Identifier: MIT
// JSON text as both tools write it: two-space indent, one line end. Bytes in
// strings that are not UTF-8 (a file name, a message quoting one) are
// replaced by U+FFFD, so the output is always valid JSON.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace tool {

inline std::string JsonText(const nlohmann::json &J) {
  return J.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace tool
