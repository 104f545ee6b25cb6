// SPDX-License-Identifier: MIT
// A command's changes to the variables of an efivarfs directory as a list of
// actions: printed for a dry run, or applied in order with every write read
// back, and undone in reverse when any step fails.
#pragma once

#include "tools/devpath/boot/VariableFiles.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace devpath {

struct VariableChange {
  std::string Variable; // a global variable: "Boot0003", "BootOrder"
  // The file's bytes (4 attribute bytes, then the data) before the change,
  // and after it; empty means the variable does not exist.
  std::optional<std::vector<std::uint8_t>> Before;
  std::optional<std::vector<std::uint8_t>> After;
};

using ChangeList = std::vector<VariableChange>;

// For --dry-run: each variable that would be written (hex and decoded) or
// removed.
void PrintChanges(const ChangeList &Changes, std::ostream &Out);

// Applies the changes in order, one line on Log for each. A write is read
// back and compared byte for byte before the next step. When a step fails,
// every variable already touched (the failed one too) is put back as it was
// Before, in reverse order; Error then says what failed and whether the
// undo completed.
bool ApplyChanges(VariableFiles &Files, const ChangeList &Changes, std::ostream &Log,
                  std::string *Error);

} // namespace devpath
