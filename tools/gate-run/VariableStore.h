// SPDX-License-Identifier: MIT
// The variable store gate-run hands to the simulator: the embedded default,
// the gate's variables from a Linux efivarfs directory, and the edits given
// on the command line.
#pragma once

#include "sim/FirmwareSimulator.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace gaterun {

inline constexpr char Tool[] = "gate-run";

// A bad option value, a bad file or directory: reported and the run refused.
class InputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct VariableKey {
  const char *Utf8Name;
  std::u16string Name;
  EFI_GUID Guid{};
};

// The variables the gate reads, in the order it may read them.
const std::vector<VariableKey> &GateVariables();

// "SecureBoot", "Setup" and "NetworkStackVar" alone get the vendor GUIDs the
// gate reads them with; any other name needs "NAME:GUID". The name is strict
// UTF-8 within UCS-2 (tool::Utf8ToUcs2).
VariableKey ParseKey(const std::string &Text);

// The store used when no --efivarfs is given: Secure Boot off, Setup with
// byte 0xC44 = 0x01 and byte 0xC4B = 0x01, NetworkStackVar byte 0 = 0x01.
std::vector<sim::Variable> DefaultStore();

// The gate's variables from an efivarfs directory. No other file is opened,
// so an unrelated entry that is short, unreadable or oddly named changes
// nothing; a gate variable that cannot be read refuses the run.
std::vector<sim::Variable> ReadEfivarfs(const std::string &Directory);

// Edits applied in this order after the base store is chosen.
struct StoreEdits {
  std::vector<std::string> Vars;     // NAME[:GUID]=HEX
  std::vector<std::string> VarFiles; // NAME[:GUID]=PATH
  std::vector<std::string> NoVars;   // NAME[:GUID]
};

// Refuses an empty value: firmware holds no variable of 0 bytes (--no-var
// removes one).
std::vector<sim::Variable> ApplyEdits(std::vector<sim::Variable> Store, const StoreEdits &Edits);

} // namespace gaterun
