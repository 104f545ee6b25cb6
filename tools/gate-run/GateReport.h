// What one run of an image in the simulator showed, and its two renderings:
// text for people and one JSON object for scripts.
#pragma once

#include "host/FirmwareSimulator.h"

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
  std::uint64_t Size = 0; // DataSize on return
  std::vector<ExaminedByte> Bytes;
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
};

// Builds the report from the simulator's call log and handle database after
// the image returned Status.
RunReport DescribeRun(const sim::Firmware &Fw, EFI_STATUS Status);

std::string RenderText(const RunReport &Report);
nlohmann::json RenderJson(const RunReport &Report);

} // namespace gaterun
