// SPDX-License-Identifier: MIT
// Names and small values of the UEFI global variables that describe load
// options: Boot####, Driver####, SysPrep####, PlatformRecovery####, their
// Order lists, BootNext, BootCurrent and Timeout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devpath {

// A family of load options: its variables Prefix#### and the variable that
// orders them (PlatformRecovery#### has none: firmware tries them by number).
struct OptionKind {
  const char *Name;   // as --kind names it
  const char *Prefix; // "Boot"
  const char *Order;  // "BootOrder", or nullptr
};

inline constexpr OptionKind OptionKinds[] = {
    {"boot", "Boot", "BootOrder"},
    {"driver", "Driver", "DriverOrder"},
    {"sysprep", "SysPrep", "SysPrepOrder"},
    {"platform-recovery", "PlatformRecovery", nullptr},
};

// Global variables that start with a kind's prefix without being one of its
// options.
inline constexpr const char *OptionPrefixedVariables[] = {
    "BootOrder", "BootNext", "BootCurrent", "BootOptionSupport", "DriverOrder", "SysPrepOrder"};

// NON_VOLATILE | BOOTSERVICE_ACCESS | RUNTIME_ACCESS: what a new load option
// variable, BootOrder, BootNext or Timeout is written with.
inline constexpr std::uint32_t BootVariableAttributes = 0x00000007;

// Many firmwares refuse a variable whose data is larger than this; the
// tools warn past it and write it all the same.
inline constexpr std::size_t LargeVariableBytes = 32 * 1024;

// The warning for a variable of DataBytes past LargeVariableBytes, else empty.
std::string LargeVariableWarning(const std::string &Variable, std::size_t DataBytes);

// "Boot0003-8be4df61-...": the efivarfs file of a global variable, which is
// also how the commands name a variable of any store.
std::string GlobalVariableFile(const std::string &Variable);

// Kind followed by four hex digits: "Boot" and 3 give "Boot0003".
std::string OptionVariable(const std::string &Kind, std::uint16_t Number);

// The number of Kind#### with four upper-case hex digits, as the UEFI
// standard names load options; anything else (lower case, other lengths) is
// not one.
std::optional<std::uint16_t> OptionNumber(const std::string &Kind, const std::string &Variable);

// A number as four upper-case hex digits.
std::string NumberText(std::uint16_t Number);

// A number typed by a user: one to four hex digits, either case.
std::optional<std::uint16_t> ParseNumber(const std::string &Text);

// UINT16 arrays (BootOrder) to and from their little-endian bytes; a last
// odd byte is ignored.
std::vector<std::uint16_t> DecodeNumbers(const std::uint8_t *Bytes, std::size_t Count);
std::vector<std::uint8_t> EncodeNumbers(const std::vector<std::uint16_t> &Numbers);

// "0001,0003,0000".
std::string NumbersText(const std::vector<std::uint16_t> &Numbers);

} // namespace devpath
