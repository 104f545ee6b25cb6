// UTF-8 to and from the UCS-2 text the device path library speaks, and the
// hex forms the tool reads and writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devpath {

// UCS-2 units to UTF-8; unpaired surrogates become U+FFFD.
std::string ToUtf8(const char16_t *Text, std::size_t Length);
std::string ToUtf8(const std::u16string &Text);

// UTF-8 to UCS-2. Characters outside the basic plane, and malformed UTF-8,
// are refused: the message says what and at which byte.
std::optional<std::u16string> FromUtf8(const std::string &Text, std::string *Error);

// Hex digits to bytes, white space ignored anywhere. Refuses non-hex
// characters and an odd number of digits, naming the position.
std::optional<std::vector<std::uint8_t>> ParseHex(const std::string &Text, std::string *Error);

std::string ToHex(const std::uint8_t *Bytes, std::size_t Count);

} // namespace devpath
