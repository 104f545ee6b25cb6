// SPDX-License-Identifier: MIT
#include "tools/devpath/StoreOptions.h"

#include "tools/varstore/EfivarfsStore.h"
#include "tools/varstore/FirmwareVariables.h"
#include "tools/varstore/UBootFileStore.h"

namespace devpath {

void AddStoreOptions(CLI::App *Sub, StoreChoice &Choice) {
  // Must be set before the option is added, since capture_default_str takes the value shown in the
  // help from the variable at that moment.
  Choice.Directory = varstore::DefaultEfivarfsDirectory;
  CLI::Option *Efivarfs =
      Sub->add_option("--efivarfs", Choice.Directory, "efivarfs directory")->capture_default_str();
  Sub->add_option("--varstore", Choice.VarStore,
                  "U-Boot's variable file (ubootefi.var on the EFI system partition) instead of "
                  "efivarfs; U-Boot reads it at its next start")
      ->excludes(Efivarfs);
}

std::unique_ptr<varstore::Store> OpenChosenStore(const StoreChoice &Choice, bool Changing,
                                                 std::string *Error) {
  // A U-Boot file is chosen before any look at efivarfs, so it works on a machine without one.
  // Changing plays no part here.
  if (!Choice.VarStore.empty())
    return std::make_unique<varstore::UBootFileStore>(Choice.VarStore);
  // No efivarfs, or a read-only one that refuses every write: say why
  // before planning.
  auto Refused = varstore::UnavailableVariablesMessage(Choice.Directory);
  // Read-only is asked about only when the directory is usable at all and the command will write;
  // a command that only reads may go on with a read-only mount.
  if (!Refused && Changing)
    Refused = varstore::ReadOnlyVariablesMessage(Choice.Directory);
  if (Refused) {
    *Error = *Refused;
    return nullptr;
  }
  return std::make_unique<varstore::EfivarfsStore>(Choice.Directory);
}

} // namespace devpath
