// SPDX-License-Identifier: MIT
// Hex byte text as both tools read and write it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// Two hex digits a byte, upper or lower case; white space (spaces, tabs,
// line breaks) is ignored anywhere, also inside a byte, so "01 00", "0100"
// and a hex dump split over lines read the same. Refuses any other character
// and an odd number of digits, naming the character position (from 1).
std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view Text, std::string *Error);

// Upper-case digits, no separators.
std::string ToHex(const std::uint8_t *Bytes, std::size_t Count);
std::string ToHex(const std::vector<std::uint8_t> &Bytes);

} // namespace tool
