// SPDX-License-Identifier: MIT
// EFI_LOAD_OPTION (the contents of a Boot#### variable) decoded for display,
// and encoded: libnsgdevpath's load option codec with std types.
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
  std::string Description;         // UTF-8
  std::u16string DescriptionUnits; // as stored, lone surrogates kept
  std::vector<DecodedPath> Paths;  // FilePathList: one or more device paths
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

// Device paths, each up to and including its end-of-path node.
using DevicePaths = std::vector<std::vector<std::uint8_t>>;

// The EFI_LOAD_OPTION bytes through nsgdp_load_option_encode (a UTF-8
// description, characters above U+FFFF stored as surrogate pairs) or
// nsgdp_load_option_encode_units (16-bit units stored unit for unit); on a
// fault nullopt and the library's reason.
std::optional<std::vector<std::uint8_t>>
EncodeLoadOption(std::uint32_t Attributes, const std::string &Description, const DevicePaths &Paths,
                 const std::vector<std::uint8_t> &Optional, std::string *Error);
std::optional<std::vector<std::uint8_t>> EncodeLoadOption(std::uint32_t Attributes,
                                                          const std::u16string &Description,
                                                          const DevicePaths &Paths,
                                                          const std::vector<std::uint8_t> &Optional,
                                                          std::string *Error);

} // namespace devpath
