// The variable store gate-run hands to the simulator: the embedded default,
// a Linux efivarfs directory, and the edits given on the command line.
#pragma once

#include "host/FirmwareSimulator.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace gaterun {

// A bad option value, a bad file or directory: reported and the run refused.
class InputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct VariableKey {
  std::u16string Name;
  EFI_GUID Guid{};
};

// "SecureBoot", "Setup" and "NetworkStackVar" alone get the vendor GUIDs the
// gate reads them with; any other name needs "NAME:GUID".
VariableKey ParseKey(const std::string &Text);

// Hex digits, two per byte, upper or lower case; empty for no bytes.
std::vector<std::uint8_t> ParseHex(const std::string &Text);

// 8-4-4-4-12 hex digits, without braces.
EFI_GUID ParseGuid(const std::string &Text);
std::string GuidText(const EFI_GUID &Guid);

std::u16string Utf8ToUcs2(const std::string &Text);
std::string Ucs2ToUtf8(const std::u16string &Text);

// The store used when no --efivarfs is given: Secure Boot off, Setup with
// byte 0xC44 = 0x01 and byte 0xC4B = 0x01, NetworkStackVar byte 0 = 0x01.
std::vector<sim::Variable> DefaultStore();

// Every "Name-GUID" file of an efivarfs directory: 4 bytes of attributes,
// then the data. Only reads.
std::vector<sim::Variable> ReadEfivarfs(const std::string &Directory);

// Edits applied in this order after the base store is chosen.
struct StoreEdits {
  std::vector<std::string> Vars;     // NAME[:GUID]=HEX
  std::vector<std::string> VarFiles; // NAME[:GUID]=PATH
  std::vector<std::string> NoVars;   // NAME[:GUID]
};

std::vector<sim::Variable> ApplyEdits(std::vector<sim::Variable> Store, const StoreEdits &Edits);

} // namespace gaterun
