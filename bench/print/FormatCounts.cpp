// SPDX-License-Identifier: MIT
// Instruction counts of the format cases, for callgrind:
//   valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=OUT.%p
//            print_counts [CALLS]
// Each side of each case (FormatCases.h) runs once to warm up, then CALLS
// times with collection on, and its counts are dumped under
// "<case>/<side>". counts_table.py turns the dumps into instructions per
// call and the ratios. Outside valgrind the requests do nothing.
#include "bench/print/FormatCases.h"

#include <cstdlib>
#include <valgrind/callgrind.h>

namespace {

using namespace benchprint;

long Calls = 1000;

template <typename Unit, typename Call>
void Count(const std::string &Name, const char *Side, Call Fn) {
  Unit Out[BufferChars];
  Fn(Out);
  CALLGRIND_ZERO_STATS;
  CALLGRIND_TOGGLE_COLLECT;
  for (long I = 0; I < Calls; ++I) {
    Fn(Out);
    asm volatile("" : : "r"(Out) : "memory");
  }
  CALLGRIND_TOGGLE_COLLECT;
  // The macro's statements outlive a temporary: the name is held here.
  const std::string Dump = Name + "/" + Side;
  CALLGRIND_DUMP_STATS_AT(Dump.c_str());
}

struct Counter : CaseSides<Counter> {
  template <typename Unit, typename Call>
  void Side(const char *Name, const char *SideName, Call Fn) {
    Count<Unit>(Name, SideName, Fn);
  }
};

} // namespace

int main(int argc, char **argv) {
  if (argc > 1)
    Calls = std::strtol(argv[1], nullptr, 10);
  std::printf("calls=%ld\n", Calls);
  Counter Cases;
  VisitCases(Cases);
  return Cases.Failed ? 1 : 0;
}
