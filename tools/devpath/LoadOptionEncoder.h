// SPDX-License-Identifier: MIT
// EFI_LOAD_OPTION bytes from their parts: the inverse of DecodeLoadOption.
// libnsgdevpath's nsgdp_load_option_encode gives the same bytes (a test
// holds them side by side); this one takes the description as UCS-2, so
// that boot set-path keeps a stored description exactly, which a UTF-8
// description could not when it holds an unpaired surrogate.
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
