// SPDX-License-Identifier: MIT
// The inputs of the device path benchmarks, built once before timing from
// the generated corpus: boot-entry paths as text and as binary, one sample
// set per rendered kind (each sample a node closed by the end-of-path node)
// and one text sample set per parser keyword. Building needs an active
// firmware simulator (the parser allocates from its pool).
#pragma once

#include "platform/EfiTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace benchdp {

using Bytes = std::vector<std::uint8_t>;

std::u16string Widen(const std::string &Text);
std::string Narrow(const CHAR16 *Text, UINTN Length);

// Text to binary through TextToDevicePath; aborts with a message on a fault.
Bytes ParseOrDie(const std::string &Text);

// Binary to text through DevicePathToText; aborts on a fault.
std::string RenderOrDie(const Bytes &Path, bool AllowShortcuts);

// Nodes in a binary path, end-of-instance nodes included, the final
// end-of-path node not.
std::size_t NodeCount(const Bytes &Path);

struct PathSet {
  std::vector<std::string> Texts;
  std::vector<std::u16string> WideTexts;
  std::vector<Bytes> Binaries;
  std::size_t Nodes = 0; // over all paths
};

PathSet BootPaths(std::size_t Count, std::uint64_t Seed);

// Samples of one node kind, named by the keyword it renders as.
struct KindSet {
  std::string Kind;
  bool Shortcut = false; // renders so only with AllowShortcuts
  std::vector<std::string> Texts;
  std::vector<Bytes> Binaries; // the node, then the end-of-path node
};

// Every corpus template instantiated PerTemplate times, grouped by kind, and
// the end-of-instance node; each text is checked to render back exactly.
std::vector<KindSet> RenderKinds(std::size_t PerTemplate, std::uint64_t Seed);

// Node texts for one parser keyword.
struct KeywordSet {
  std::string Keyword;
  std::vector<std::u16string> Texts;
};

// One set per entry of the keyword table, in table order; aborts when a
// keyword has no template.
std::vector<KeywordSet> ParseKeywords(std::size_t PerTemplate, std::uint64_t Seed);

} // namespace benchdp
