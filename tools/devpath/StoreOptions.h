// SPDX-License-Identifier: MIT
// Which variable store a boot command or boot-entries works on: an
// efivarfs directory (--efivarfs, by default this machine's), or U-Boot's
// variable file (--varstore FILE), for boards whose firmware takes no
// variable writes while Linux runs.
#pragma once

#include <CLI/CLI.hpp>

#include "tools/varstore/VariableStore.h"

#include <memory>
#include <optional>
#include <string>

namespace devpath {

struct StoreChoice {
  std::string Directory; // --efivarfs
  std::string VarStore;  // --varstore; empty: the efivarfs directory
};

// Adds --efivarfs and --varstore to Sub, one excluding the other.
void AddStoreOptions(CLI::App *Sub, StoreChoice &Choice);

// The store chosen, or nothing with Error saying why this machine's
// variables cannot be used (the default directory with no efivarfs
// mounted; for a changing command, an efivarfs mounted read-only).
std::unique_ptr<varstore::Store> OpenChosenStore(const StoreChoice &Choice, bool Changing,
                                                 std::string *Error);

} // namespace devpath
