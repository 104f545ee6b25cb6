// The Boot#### entries of a Linux efivarfs directory, in BootOrder order.
#pragma once

#include "tools/devpath/LoadOption.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devpath {

struct BootEntry {
  std::uint16_t Number = 0;
  bool InBootOrder = false;
  bool Current = false;
  bool Next = false;
  std::optional<LoadOption> Option; // empty when the variable could not be read or decoded
  std::string Error;                // why, when Option is empty
};

struct BootListing {
  std::optional<std::uint16_t> BootCurrent;
  std::optional<std::uint16_t> BootNext;
  std::vector<std::uint16_t> BootOrder;
  std::vector<BootEntry> Entries;  // BootOrder first, then the others by number
  std::vector<std::string> Errors; // BootOrder, BootCurrent or BootNext present but unusable
};

// Nothing (and Error) only when the directory itself cannot be listed; an
// entry that cannot be read is listed with its error and the listing goes on.
std::optional<BootListing> ListBootEntries(const std::string &Directory, std::string *Error);

} // namespace devpath
