// SPDX-License-Identifier: MIT
// A command's changes to the variables of a store as a list of actions:
// printed for a dry run, or applied in order with every write read back,
// and undone in reverse when any step fails.
#pragma once

#include "tools/varstore/VariableStore.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace devpath {

struct VariableChange {
  std::string Variable; // a global variable: "Boot0003", "BootOrder"
  // The variable before the change and after it; empty means it does not
  // exist.
  std::optional<varstore::Variable> Before;
  std::optional<varstore::Variable> After;
  // Before is empty but the store held something under the name that is
  // not a variable (a plain directory's file shorter than its attributes):
  // why it is not one.
  std::string Unreadable;
};

using ChangeList = std::vector<VariableChange>;

// For --dry-run: each variable that would be written (hex and decoded) or
// removed.
void PrintChanges(const ChangeList &Changes, std::ostream &Out);

// Applies the changes in order, one line on Log for each. A write is read
// back and compared byte for byte before the next step. When a step fails,
// every variable already touched (the failed one too) is put back as it was
// Before, in reverse order, but only while it still holds what this command
// wrote: a value another program wrote since is left as it is. Error then
// says what failed and whether the undo completed.
bool ApplyChanges(varstore::Store &Store, const ChangeList &Changes, std::ostream &Log,
                  std::string *Error);

} // namespace devpath
