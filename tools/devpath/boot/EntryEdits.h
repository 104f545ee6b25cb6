// SPDX-License-Identifier: MIT
// Edits of one field of a stored EFI_LOAD_OPTION that keep every other byte
// as stored (the attributes, the FilePathList with anything odd in it, the
// other field), and the duplicates among a list of entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace devpath {

using OptionBytes = std::vector<std::uint8_t>;

// Option with its description replaced by Description (UCS-2 units, no
// NUL). Nothing, with the reason, when Option is not a load option.
std::optional<OptionBytes> WithDescription(const OptionBytes &Option,
                                           const std::u16string &Description, std::string *Error);

// Option with its optional data replaced by Data (empty: none).
std::optional<OptionBytes> WithOptionalData(const OptionBytes &Option, const OptionBytes &Data,
                                            std::string *Error);

struct Duplicate {
  std::uint16_t Number; // the entry that repeats
  std::uint16_t Kept;   // the earlier one it repeats
};

// Entries (number and load option bytes) in the order that decides which
// is earlier: those that repeat an earlier one byte for byte.
std::vector<Duplicate>
FindDuplicates(const std::vector<std::pair<std::uint16_t, OptionBytes>> &Entries);

} // namespace devpath
