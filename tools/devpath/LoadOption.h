// SPDX-License-Identifier: MIT
// EFI_LOAD_OPTION (the contents of a Boot#### variable) decoded for display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devpath {

struct DecodedPath {
  std::string Text;                // UTF-8
  std::vector<std::uint8_t> Bytes; // up to and including its end-of-path node
};

struct LoadOption {
  std::uint32_t Attributes = 0;
  std::vector<std::string> AttributeNames;
  std::string Description;        // UTF-8
  std::vector<DecodedPath> Paths; // FilePathList: one or more device paths
  std::vector<std::uint8_t> FilePathList;
  std::vector<std::uint8_t> OptionalData;
};

// Decodes Data through libnsgdevpath's nsgdp_load_option_decode; on a
// malformed option (also one whose FilePathList is empty or whose last path
// has no end-of-path node) returns nullopt and says what and at which byte
// offset.
std::optional<LoadOption> DecodeLoadOption(const std::vector<std::uint8_t> &Data,
                                           std::string *Error);

std::vector<std::string> LoadOptionAttributeNames(std::uint32_t Attributes);

} // namespace devpath
