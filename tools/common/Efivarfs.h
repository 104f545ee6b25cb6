// SPDX-License-Identifier: MIT
// The one reader of Linux efivarfs directories: files named "Name-GUID"
// holding 4 bytes of attributes, then the variable's data.
#pragma once

#include "platform/EfiTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

inline constexpr char DefaultEfivarfsDirectory[] = "/sys/firmware/efi/efivars";

struct EfivarfsName {
  std::u16string Name;  // as the firmware holds it
  std::string Utf8Name; // as the file name spells it
  EFI_GUID Guid{};
};

// "Name-xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"; nothing for any other file name
// (a name that is not strict UTF-8 included).
std::optional<EfivarfsName> ParseEfivarfsName(std::string_view FileName);

// The file name efivarfs gives a variable (lower-case GUID).
std::string EfivarfsFileName(std::string_view Utf8Name, const EFI_GUID &Guid);

struct EfivarfsVariable {
  std::uint32_t Attributes = 0;
  std::vector<std::uint8_t> Data;
};

struct EfivarfsRead {
  std::optional<EfivarfsVariable> Variable; // empty when the read failed
  std::string Error;                        // says which file and why
  bool Absent = false;                      // the file does not exist
};

// One variable file, through ReadRegularFile: regular files only, bounded,
// errno text on failure (EIO is what efivarfs gives for a variable the
// firmware refuses to read); shorter than its attribute prefix is an error.
EfivarfsRead ReadEfivarfsFile(const std::string &Path);

struct EfivarfsEntry {
  std::string Path;
  EfivarfsName Name;
};

// The variable files of Directory by name, sorted, none of them opened.
// When Directory is missing, the message says that EFI variables are not
// available here and how to name a directory instead.
std::optional<std::vector<EfivarfsEntry>> ListEfivarfs(const std::string &Directory,
                                                       std::string *Error);

// True when Path lies on an efivarfs mount (its files carry the prefix).
bool IsOnEfivarfs(const std::string &Path);

} // namespace tool
