// SPDX-License-Identifier: MIT
// Instruction counts of the device path benchmark cases, for callgrind:
//   valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=OUT.%p
//            devicepath_counts [FILTER] [RUNS]
// Each case whose name contains FILTER runs once to warm up, then RUNS
// times with collection on, and its counts are dumped under its name.
// callgrind_table.py turns the dumps into instructions per node and the
// ratios ours / libefivar. Outside valgrind the requests do nothing. With a
// third argument "profile" no requests are made, for a run under
// --toggle-collect='ProfiledRuns*' that attributes the cost of the RUNS
// runs (and nothing of the set-up) to functions.
#include "bench/devicepath/BenchCases.h"
#include "bench/devicepath/PlainPool.h"
#include "sim/FirmwareSimulator.h"

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Out of line so that callgrind can collect exactly the timed runs.
[[gnu::noinline]] void ProfiledRuns(const benchdp::BenchCase &C, long Runs) {
  for (long I = 0; I < Runs; ++I)
    C.Run();
}

int main(int argc, char **argv) {
  const std::string Filter = argc > 1 ? argv[1] : "";
  const long Runs = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 5;
  const bool Profile = argc > 3 && std::string(argv[3]) == "profile";
  sim::Firmware Firmware;
  std::vector<std::string> Notes;
  benchdp::CaseOptions Options;
  const std::vector<benchdp::BenchCase> Cases = benchdp::BuildCases(Options, &Notes);
  for (const benchdp::BenchCase &C : Cases) {
    if (C.Name.find(Filter) == std::string::npos)
      continue;
    std::printf("%s items=%zu paths=%zu runs=%ld same_text=%d\n", C.Name.c_str(), C.Items, C.Paths,
                Runs, C.SameText ? 1 : 0);
    std::fflush(stdout);
    auto Body = [&] {
      C.Run();
      if (Profile) {
        ProfiledRuns(C, Runs);
        return;
      }
      CALLGRIND_ZERO_STATS;
      CALLGRIND_START_INSTRUMENTATION;
      CALLGRIND_TOGGLE_COLLECT;
      for (long I = 0; I < Runs; ++I)
        C.Run();
      CALLGRIND_TOGGLE_COLLECT;
      CALLGRIND_DUMP_STATS_AT(C.Name.c_str());
    };
    if (C.PlainPool) {
      benchdp::PlainPoolScope Plain;
      Body();
    } else {
      Body();
    }
  }
  return 0;
}
