// SPDX-License-Identifier: MIT
// What one run of an image in the simulator showed, and its two renderings:
// text for people and one JSON object for scripts.
#pragma once

#include "sim/FirmwareSimulator.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gaterun {

struct ExaminedByte {
  std::uint32_t Offset;
  std::uint8_t Value;
  bool FromVariable; // false: the read did not deliver it and the zero fill stands
};

struct VariableRead {
  std::string Name;
  EFI_GUID Guid{};
  EFI_STATUS Status = 0;
  std::uint64_t Size = 0;                  // bytes returned (0 when the read failed)
  std::optional<std::uint64_t> SizeNeeded; // EFI_BUFFER_TOO_SMALL: the size the firmware asked for
  std::vector<ExaminedByte> Bytes;
};

// What the run came to, as one word for scripts and one line for people.
struct Decision {
  const char *Name; // "installed", "closed-by-setup", "unsupported", "install-failed", "unknown"
  std::optional<std::size_t> Read;  // index into Reads of the deciding variable
  std::optional<ExaminedByte> Byte; // its deciding byte
  std::string Verdict;
};

struct RunReport {
  std::string ImagePath;
  std::uint64_t LoadAddress = 0;
  std::size_t Relocations = 0;
  std::vector<VariableRead> Reads;
  std::vector<std::string> Path;
  bool Installed = false;
  std::optional<std::size_t> HandleNumber; // 1-based, in creation order
  std::uint64_t HandleAddress = 0;
  EFI_STATUS Status = 0;
  std::string Console;
  Decision Outcome{"unknown", {}, {}, ""};
};

// The version of the JSON object's layout; raised when a key changes meaning
// or goes away.
inline constexpr int ReportSchema = 1;

// Builds the report from the simulator's call log and handle database after
// the image returned Status.
RunReport DescribeRun(const sim::Firmware &Fw, EFI_STATUS Status);

// Addresses differ from run to run; they are left out unless asked for, so
// that two runs on the same input give the same bytes.
std::string RenderText(const RunReport &Report, bool Addresses);
nlohmann::json RenderJson(const RunReport &Report, bool Addresses);

} // namespace gaterun
