// SPDX-License-Identifier: MIT
// The load options of a variable store (Boot####, or Driver####,
// SysPrep####, PlatformRecovery####) in the order their Order variable
// gives, with the variables around them and what looks wrong.
#pragma once

#include "tools/devpath/LoadOption.h"
#include "tools/devpath/boot/VariableNames.h"
#include "tools/varstore/VariableStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devpath {

struct BootEntry {
  std::uint16_t Number = 0;
  bool InOrder = false; // listed in the kind's Order variable
  bool Current = false;
  bool Next = false;
  std::optional<LoadOption> Option; // empty when the variable could not be read or decoded
  std::string Error;                // why, when Option is empty
};

struct BootListing {
  const OptionKind *Kind = &OptionKinds[0];
  // Boot options only: BootCurrent, BootNext and Timeout.
  std::optional<std::uint16_t> BootCurrent;
  std::optional<std::uint16_t> BootNext;
  std::optional<std::uint16_t> Timeout;
  bool HasOrder = false; // the Order variable exists
  bool OddOrder = false; // and has an odd last byte, which Order leaves out
  std::vector<std::uint16_t> Order;
  std::vector<BootEntry> Entries;    // the Order first, then the others by number
  std::vector<std::string> Errors;   // Order, BootCurrent, BootNext or Timeout present but unusable
  std::vector<std::string> Warnings; // names firmware ignores, Order entries or BootNext without
                                     // a variable, names with nothing to read behind them
};

// Nothing (and Error) only when the directory itself cannot be listed; an
// entry that cannot be read is listed with its error and the listing goes on.
std::optional<BootListing> ListBootEntries(varstore::Store &Store, std::string *Error,
                                           const OptionKind &Kind = OptionKinds[0]);

} // namespace devpath
