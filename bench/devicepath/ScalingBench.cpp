// SPDX-License-Identifier: MIT
// How whole-path conversion time grows with the length of the path: a path
// of N Pci nodes rendered with DevicePathToText and its text parsed back
// with TextToDevicePath, for N from 1 to 1,000,000, and one AcpiAdr node of
// N ADR entries parsed with TextToDeviceNode. Both directions run on the
// same path and the same text (checked against each other before timing),
// on a plain malloc pool so that the simulator's bookkeeping is not timed.
//
// Firmware's pool keeps what is freed; glibc's malloc gives a block of more
// than 32 MB back to the kernel on free, so that every call of the
// 1,000,000-node cases would take fresh zeroed pages while the smaller cases
// reuse warm ones. So that each size is driven the same way, the process
// keeps freed memory (no mmap blocks, no trimming) unless run with
// --host-malloc, which leaves glibc's defaults.
#include "bench/devicepath/PlainPool.h"
#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"
#include "platform/ServiceTables.h"
#include "sim/FirmwareSimulator.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string HexDigits(unsigned Value) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Out;
  do {
    Out.insert(Out.begin(), Digits[Value % 16]);
    Value /= 16;
  } while (Value != 0);
  return Out;
}

// Pci(Device,Function) nodes with values that change from node to node, then
// the end-of-path node; the text is what the renderer gives for them.
struct PciPath {
  Bytes Binary;
  std::u16string Text;
};

PciPath MakePciPath(std::size_t Nodes) {
  PciPath P;
  P.Binary.reserve(6 * Nodes + 4);
  for (std::size_t I = 0; I < Nodes; ++I) {
    const std::uint8_t Function = static_cast<std::uint8_t>(I % 8);
    const std::uint8_t Device = static_cast<std::uint8_t>(I / 8 % 32);
    P.Binary.insert(P.Binary.end(), {0x01, 0x01, 0x06, 0x00, Function, Device});
    std::string Node = "Pci(0x" + HexDigits(Device) + ",0x" + HexDigits(Function) + ")";
    if (I != 0)
      P.Text += u'/';
    P.Text.append(Node.begin(), Node.end());
  }
  P.Binary.insert(P.Binary.end(), {0x7F, 0xFF, 0x04, 0x00});
  return P;
}

const std::vector<std::int64_t> NodeCounts = {1, 10, 100, 1000, 10000, 100000, 1000000};

void RenderPciPath(benchmark::State &State) {
  const PciPath P = MakePciPath(static_cast<std::size_t>(State.range(0)));
  benchdp::PlainPoolScope Plain;
  PathToTextResult Check = DevicePathToText(P.Binary.data(), P.Binary.size(), false, false);
  const bool Same = Check.Text != nullptr && Check.Fault == PathToTextOk &&
                    std::u16string(Check.Text, Check.Length) == P.Text;
  if (Check.Text != nullptr)
    gBS->FreePool(Check.Text);
  if (!Same) {
    State.SkipWithError("the rendered text is not the expected one");
    return;
  }
  for (auto _ : State) {
    PathToTextResult R = DevicePathToText(P.Binary.data(), P.Binary.size(), false, false);
    benchmark::DoNotOptimize(R.Text);
    gBS->FreePool(R.Text);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
  State.counters["chars"] = static_cast<double>(P.Text.size());
}

void ParsePciPath(benchmark::State &State) {
  const PciPath P = MakePciPath(static_cast<std::size_t>(State.range(0)));
  benchdp::PlainPoolScope Plain;
  PathFromTextResult Check = TextToDevicePath(P.Text.c_str());
  const bool Same = Check.Path != nullptr && Bytes(Check.Path, Check.Path + Check.Size) == P.Binary;
  if (Check.Path != nullptr)
    gBS->FreePool(Check.Path);
  if (!Same) {
    State.SkipWithError(Check.Path == nullptr ? PathFromTextFaultText(Check.Fault)
                                              : "the parsed path is not the expected one");
    return;
  }
  for (auto _ : State) {
    PathFromTextResult R = TextToDevicePath(P.Text.c_str());
    benchmark::DoNotOptimize(R.Path);
    gBS->FreePool(R.Path);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
  State.counters["chars"] = static_cast<double>(P.Text.size());
}

// AcpiAdr(0x0,0x1,...) with N entries; 16,382 is the most a node holds.
void ParseAcpiAdrNode(benchmark::State &State) {
  const std::size_t Entries = static_cast<std::size_t>(State.range(0));
  std::u16string Text = u"AcpiAdr(";
  for (std::size_t I = 0; I < Entries; ++I) {
    const std::string Adr = (I != 0 ? ",0x" : "0x") + HexDigits(static_cast<unsigned>(I));
    Text.append(Adr.begin(), Adr.end());
  }
  Text += u')';
  benchdp::PlainPoolScope Plain;
  PathFromTextResult Check = TextToDeviceNode(Text.c_str());
  const bool Same = Check.Path != nullptr && Check.Size == 4 + 4 * Entries &&
                    Check.Path[Check.Size - 4] == static_cast<std::uint8_t>(Entries - 1);
  if (Check.Path != nullptr)
    gBS->FreePool(Check.Path);
  if (!Same) {
    State.SkipWithError("the parsed node is not the expected one");
    return;
  }
  for (auto _ : State) {
    PathFromTextResult R = TextToDeviceNode(Text.c_str());
    benchmark::DoNotOptimize(R.Path);
    gBS->FreePool(R.Path);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

// Takes --host-malloc out of the arguments; true when it was there.
bool TakeHostMallocFlag(int *argc, char **argv) {
  bool Found = false;
  int Kept = 0;
  for (int I = 0; I < *argc; ++I) {
    if (I != 0 && std::strcmp(argv[I], "--host-malloc") == 0)
      Found = true;
    else
      argv[Kept++] = argv[I];
  }
  *argc = Kept;
  return Found;
}

} // namespace

int main(int argc, char **argv) {
  if (!TakeHostMallocFlag(&argc, argv)) {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
  }
  sim::Firmware Firmware;
  for (std::int64_t N : NodeCounts) {
    benchmark::RegisterBenchmark("RenderPciPath", RenderPciPath)
        ->Arg(N)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ParsePciPath", ParsePciPath)
        ->Arg(N)
        ->Unit(benchmark::kMicrosecond);
  }
  for (std::int64_t N : {1, 10, 100, 1000, 10000, 16382})
    benchmark::RegisterBenchmark("ParseAcpiAdrNode", ParseAcpiAdrNode)
        ->Arg(N)
        ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
