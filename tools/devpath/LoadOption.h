// EFI_LOAD_OPTION (the contents of a Boot#### variable) decoded for display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devpath {

struct DecodedPath {
  std::string Text; // UTF-8
  std::vector<std::uint8_t> Bytes;
  bool MissingEnd = false; // the list ended without an end-of-path node
};

struct LoadOption {
  std::uint32_t Attributes = 0;
  std::vector<std::string> AttributeNames;
  std::string Description;        // UTF-8
  std::vector<DecodedPath> Paths; // FilePathList: one or more device paths
  std::vector<std::uint8_t> FilePathList;
  std::vector<std::uint8_t> OptionalData;
};

// Decodes Data; on a malformed option returns nullopt and says what and at
// which byte offset. Needs an active firmware simulator (the renderer's pool).
std::optional<LoadOption> DecodeLoadOption(const std::vector<std::uint8_t> &Data,
                                           std::string *Error);

std::vector<std::string> LoadOptionAttributeNames(std::uint32_t Attributes);

} // namespace devpath
