// SPDX-License-Identifier: MIT
// The device path benchmark cases, shared by the timed run (Google
// Benchmark) and the instruction-count run (callgrind). A case converts a
// fixed sample set once per run; its name is
//   <render|parse>/<path|kind|keyword>/<set>/<ours|ours-plain|libefivar|libefivar-2call>
// where "ours" runs on the simulator's accounting pool, "ours-plain" on
// malloc and free (PlainPoolScope), "libefivar" is the peer driven one call
// into a fixed buffer plus an owned copy and "libefivar-2call" the peer's
// two-call idiom (EfivarPeer.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace benchdp {

struct BenchCase {
  std::string Name;
  std::size_t Items = 0; // nodes converted per run
  std::size_t Paths = 0; // paths (or single nodes) converted per run
  bool PlainPool = false;
  double AllocationsPerPath = 0; // pool allocations per converted path ("ours" only)
  std::function<void()> Run;
  bool SameText = true; // "libefivar" cases: its text is ours, byte for byte (case aside)
};

struct CaseOptions {
  std::size_t BootPaths = 256;
  std::size_t CorpusPaths = 10000; // the random corpus raced whole against libefivar
  std::size_t PerTemplate = 16;
  std::size_t Seed = 20261222;
};

// Builds the sample sets and the cases; prints to Notes how libefivar's
// texts compare with ours, kind by kind. Needs an active simulator.
std::vector<BenchCase> BuildCases(const CaseOptions &Options, std::vector<std::string> *Notes);

// The parts of a case name.
struct CaseName {
  std::string Direction, Scope, Set, Impl;
};
CaseName SplitCaseName(const std::string &Name);

} // namespace benchdp
