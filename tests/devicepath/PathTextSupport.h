// SPDX-License-Identifier: MIT
// Small helpers for the whole-path tests: UTF-8 <-> CHAR16 and calls of the
// two walkers that return std types and release the pool buffers.
#pragma once

#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"
#include "platform/ServiceTables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline std::u16string Wide(const std::string &Text) {
  return std::u16string(Text.begin(), Text.end());
}

inline std::string Narrow(const CHAR16 *Text, UINTN Length) {
  std::string Out;
  for (UINTN I = 0; I < Length; ++I)
    Out += Text[I] < 0x80 ? static_cast<char>(Text[I]) : '?';
  return Out;
}

using Bytes = std::vector<std::uint8_t>;

struct TextOutcome {
  std::optional<std::string> Text;
  PathToTextFault Fault;
  UINTN FaultOffset;
};

inline TextOutcome RenderPath(const Bytes &Path, bool DisplayOnly = false, bool Shortcuts = false) {
  PathToTextResult R = DevicePathToText(Path.data(), Path.size(), DisplayOnly, Shortcuts);
  TextOutcome Out{std::nullopt, R.Fault, R.FaultOffset};
  if (R.Text != nullptr) {
    Out.Text = Narrow(R.Text, R.Length);
    gBS->FreePool(R.Text);
  }
  return Out;
}

struct BytesOutcome {
  std::optional<Bytes> Path;
  PathFromTextFault Fault;
  UINTN FaultPosition;
};

inline BytesOutcome ParsePath(const std::string &Text) {
  std::u16string W = Wide(Text);
  PathFromTextResult R = TextToDevicePath(W.c_str());
  BytesOutcome Out{std::nullopt, R.Fault, R.FaultPosition};
  if (R.Path != nullptr) {
    Out.Path = Bytes(R.Path, R.Path + R.Size);
    gBS->FreePool(R.Path);
  }
  return Out;
}
