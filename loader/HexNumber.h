// SPDX-License-Identifier: MIT
// A number as the loader's messages write it: "0x" and upper-case digits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace loader {

inline std::string HexNumber(std::uint64_t Value) {
  char Text[24];
  std::snprintf(Text, sizeof(Text), "0x%llX", static_cast<unsigned long long>(Value));
  return Text;
}

} // namespace loader
