// EFI_LOAD_OPTION bytes from their parts: the inverse of DecodeLoadOption.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devpath {

// Attributes, FilePathListLength, the NUL-terminated UCS-2 description, the
// FilePathList (device paths, each closed by its end node) and the optional
// data. Refuses a FilePathList longer than its 16-bit length field holds and
// a description holding a NUL.
std::optional<std::vector<std::uint8_t>>
EncodeLoadOption(std::uint32_t Attributes, const std::u16string &Description,
                 const std::vector<std::uint8_t> &FilePathList,
                 const std::vector<std::uint8_t> &OptionalData, std::string *Error);

} // namespace devpath
