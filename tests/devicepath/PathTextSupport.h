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

// Widens byte by byte without decoding UTF-8, so only ASCII text keeps its meaning: a two-byte
// character becomes two unrelated units.
inline std::u16string Wide(const std::string &Text) {
  return std::u16string(Text.begin(), Text.end());
}

inline std::string Narrow(const CHAR16 *Text, UINTN Length) {
  std::string Out;
  // Distinct units from 0x80 up all become '?', so texts that differ only there compare equal
  // after narrowing.
  for (UINTN I = 0; I < Length; ++I)
    Out += Text[I] < 0x80 ? static_cast<char>(Text[I]) : '?';
  return Out;
}

using Bytes = std::vector<std::uint8_t>;

// Text and Fault are independent: a path without its end node gives both a text and
// PathToTextMissingEnd, so tests check each.
struct TextOutcome {
  std::optional<std::string> Text;
  PathToTextFault Fault;
  UINTN FaultOffset;
};

inline TextOutcome RenderPath(const Bytes &Path, bool DisplayOnly = false, bool Shortcuts = false) {
  PathToTextResult R = DevicePathToText(Path.data(), Path.size(), DisplayOnly, Shortcuts);
  TextOutcome Out{std::nullopt, R.Fault, R.FaultOffset};
  // A null result stays nullopt, distinct from the empty string that a lone end node renders to.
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
    // The copy includes the end node, so an empty text yields the four bytes 7F FF 04 00.
    Out.Path = Bytes(R.Path, R.Path + R.Size);
    gBS->FreePool(R.Path);
  }
  return Out;
}

// The checked reading of a text: the bytes, and the first findings.
struct Findings {
  std::optional<Bytes> Path;
  std::vector<TextFinding> Items;
  // Can exceed Items.size(), as ParseChecked keeps at most eight: a Count of 11 comes with 8
  // items.
  UINTN Count = 0;
};

inline Findings ParseChecked(const std::u16string &Text, bool WholePath = true) {
  TextFinding Storage[8] = {};
  TextFindingList List = {Storage, 8, 0};
  PathFromTextResult R = WholePath ? TextToDevicePathChecked(Text.c_str(), &List)
                                   : TextToDeviceNodeChecked(Text.c_str(), &List);
  // The fault is not carried over; a failed reading shows as an empty Path plus its findings.
  Findings Out;
  if (R.Path != nullptr) {
    Out.Path = Bytes(R.Path, R.Path + R.Size);
    gBS->FreePool(R.Path);
  }
  Out.Count = List.Count;
  Out.Items.assign(Storage, Storage + (List.Count < 8 ? List.Count : 8));
  return Out;
}

inline std::string ReasonOf(const TextFinding &Finding, const std::u16string &Text) {
  CHAR16 Buffer[160];
  UINTN N = TextFindingReason(&Finding, Text.c_str(), Buffer, 160);
  return Narrow(Buffer, N);
}
