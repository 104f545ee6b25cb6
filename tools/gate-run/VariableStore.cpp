// SPDX-License-Identifier: MIT
// Building the variable store: the embedded default, efivarfs, and edits.
#include "tools/gate-run/VariableStore.h"

#include "gate/GateGuids.h"
#include "gate/GatePolicy.h"
#include "tools/common/FileInput.h"
#include "tools/common/HexText.h"
#include "tools/varstore/EfivarfsStore.h"

#include <algorithm>

namespace gaterun {
namespace {

// Builds the list of variables a simulated run starts with, either from fixed defaults or from an
// efivarfs directory, and then applies the user's edits to it. GateVariables is the shared list of
// names and GUIDs that ReadEfivarfs looks for. ApplyEdits turns each option into a key with
// ParseKey and stores the bytes through Put, which keeps one entry per name and GUID. Bad input is
// thrown as InputError.
constexpr std::uint32_t DefaultAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

void Put(std::vector<sim::Variable> &Store, const VariableKey &Key,
         std::vector<std::uint8_t> Data) {
  for (sim::Variable &V : Store)
    if (V.Name == Key.Name && GuidEquals(V.Guid, Key.Guid)) {
      // An existing variable keeps its attributes and its place; DefaultAttributes goes to new
      // ones alone.
      V.Data = std::move(Data);
      return;
    }
  Store.push_back(sim::Variable{Key.Name, Key.Guid, DefaultAttributes, std::move(Data)});
}

// Splits "KEY=VALUE" at the first '='.
std::pair<std::string, std::string> SplitAssignment(const std::string &Text, const char *Option) {
  // Cutting at the first one lets a file path contain others: "Setup=/tmp/a=b" gives the path
  // "/tmp/a=b".
  const std::size_t Eq = Text.find('=');
  if (Eq == std::string::npos)
    throw InputError(std::string(Option) + " \"" + Text + "\": expected NAME=VALUE");
  return {Text.substr(0, Eq), Text.substr(Eq + 1)};
}

void RefuseEmpty(const std::vector<std::uint8_t> &Data, const std::string &Text,
                 const std::string &Key) {
  if (Data.empty())
    throw InputError("\"" + Text + "\": no bytes; firmware holds no empty variable (--no-var " +
                     Key + " removes it)");
}

} // namespace

const std::vector<VariableKey> &GateVariables() {
  static const std::vector<VariableKey> Keys = {
      {"SecureBoot", u"SecureBoot", EfiGlobalVariableGuid},
      {"Setup", u"Setup", SetupVariableGuid},
      {"NetworkStackVar", u"NetworkStackVar", NetworkStackVarGuid},
  };
  return Keys;
}

std::vector<sim::Variable> DefaultStore() {
  std::vector<std::uint8_t> Setup(SetupDataSize, 0);
  // The first byte is not 0, so the decision falls to the second, which is 1 and permits. With
  // Secure Boot off and NetworkStackVar starting with 1, the default store leads to an installed
  // marker.
  Setup[SetupPermitIfZero] = 0x01;
  Setup[SetupPermitIfOne] = 0x01;
  return {
      {u"SecureBoot", EfiGlobalVariableGuid, DefaultAttributes, {0x00}},
      {u"Setup", SetupVariableGuid, DefaultAttributes, std::move(Setup)},
      {u"NetworkStackVar", NetworkStackVarGuid, DefaultAttributes, {1, 0, 0, 0, 0, 0, 0, 0}},
  };
}

std::vector<sim::Variable> ReadEfivarfs(const std::string &Directory) {
  varstore::EfivarfsStore Variables(Directory);
  std::vector<varstore::VariableName> Names;
  varstore::StoreError Error;
  if (!Variables.List(&Names, &Error))
    throw InputError("--efivarfs: " + Error.Text);
  std::vector<sim::Variable> Store;
  for (const VariableKey &Key : GateVariables()) {
    const auto It = std::find_if(Names.begin(), Names.end(), [&](const auto &N) {
      return N.Name == Key.Name && GuidEquals(N.Guid, Key.Guid);
    });
    // A variable the machine does not have is left out, not refused, so the gate finds it missing
    // in the simulator too.
    if (It == Names.end())
      continue;
    varstore::Variable V;
    if (!Variables.Read(*It, &V, &Error))
      throw InputError("--efivarfs: " + Error.Text);
    Store.push_back(sim::Variable{Key.Name, Key.Guid, V.Attributes, std::move(V.Data)});
  }
  return Store;
}

std::vector<sim::Variable> ApplyEdits(std::vector<sim::Variable> Store, const StoreEdits &Edits) {
  // The order of the three loops decides conflicts: a file replaces a --var value for the same
  // key, and --no-var removes what either has set. Within one option the later value wins.
  for (const std::string &Text : Edits.Vars) {
    const auto [Key, Hex] = SplitAssignment(Text, "--var");
    const VariableKey K = ParseKey(Key);
    std::string Error;
    auto Bytes = tool::ParseHex(Hex, &Error);
    if (!Bytes)
      throw InputError("--var \"" + Text + "\": " + Error);
    RefuseEmpty(*Bytes, "--var " + Text, Key);
    Put(Store, K, std::move(*Bytes));
  }
  for (const std::string &Text : Edits.VarFiles) {
    const auto [Key, Path] = SplitAssignment(Text, "--var-file");
    const VariableKey K = ParseKey(Key);
    tool::FileRead R = tool::ReadRegularFile(Path);
    if (!R.Bytes)
      throw InputError("--var-file: variable file: " + R.Error);
    RefuseEmpty(*R.Bytes, "--var-file " + Text, Key);
    Put(Store, K, std::move(*R.Bytes));
  }
  for (const std::string &Text : Edits.NoVars) {
    const VariableKey Key = ParseKey(Text);
    // Removing a variable the store does not hold changes nothing and is no error.
    std::erase_if(Store, [&](const sim::Variable &V) {
      return V.Name == Key.Name && GuidEquals(V.Guid, Key.Guid);
    });
  }
  return Store;
}

} // namespace gaterun
