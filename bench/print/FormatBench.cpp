// Each case formats one output twice: with FormatVariadic and with the C
// library (snprintf for ASCII, swprintf for CHAR16 against wchar_t). Both
// outputs are compared once before timing. After the run, the time ratio
// engine / C library is printed for every case.
#include "print/FormatEngine.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr UINTN BufferChars = 128;

// Case names in registration order, for the ratio table.
std::vector<std::string> CaseOrder;

const UINT8 GuidBytes[16] = {0x61, 0xDF, 0xE4, 0x8B, 0xCA, 0x93, 0xD2, 0x11,
                             0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C};

// Opaque values, so neither side formats a constant.
volatile INT32 SignedValue = -1234567;
volatile UINT64 LongValue = 0x123456789ABCULL;
volatile UINT32 HexValue = 0xBEEF;
const char *volatile AsciiText = "PciRoot";
const char16_t *volatile WideText = u"PciRoot";
const wchar_t *volatile WideLibText = L"PciRoot";
volatile UINT32 PciDevice = 0x1F;
volatile UINT32 PciFunction = 0x3;

void Mismatch(const char *Name, const std::string &Ours, const std::string &Theirs) {
  std::fprintf(stderr, "%s: outputs differ: \"%s\" vs \"%s\"\n", Name, Ours.c_str(),
               Theirs.c_str());
  std::exit(1);
}

template <typename Unit>
std::string Narrow(const Unit *Text) {
  std::string Out;
  for (; *Text != 0; ++Text)
    Out += static_cast<char>(*Text < 0x80 ? *Text : '?');
  return Out;
}

// One ASCII case: the engine's format and call, and the C library's.
template <typename EngineCall, typename LibraryCall>
void AsciiPair(const char *Name, EngineCall Engine, LibraryCall Library) {
  CHAR8 Ours[BufferChars];
  char Theirs[BufferChars];
  Engine(Ours);
  Library(Theirs);
  if (std::string(Ours) != std::string(Theirs))
    Mismatch(Name, Ours, Theirs);
  CaseOrder.push_back(Name);
  benchmark::RegisterBenchmark((std::string(Name) + "/engine").c_str(), [=](benchmark::State &S) {
    CHAR8 Out[BufferChars];
    for (auto _ : S) {
      benchmark::DoNotOptimize(Engine(Out));
      benchmark::ClobberMemory();
    }
  });
  benchmark::RegisterBenchmark((std::string(Name) + "/libc").c_str(), [=](benchmark::State &S) {
    char Out[BufferChars];
    for (auto _ : S) {
      benchmark::DoNotOptimize(Library(Out));
      benchmark::ClobberMemory();
    }
  });
}

template <typename EngineCall, typename LibraryCall>
void WidePair(const char *Name, EngineCall Engine, LibraryCall Library) {
  CHAR16 Ours[BufferChars];
  wchar_t Theirs[BufferChars];
  Engine(Ours);
  Library(Theirs);
  if (Narrow(Ours) != Narrow(Theirs))
    Mismatch(Name, Narrow(Ours), Narrow(Theirs));
  CaseOrder.push_back(Name);
  benchmark::RegisterBenchmark((std::string(Name) + "/engine").c_str(), [=](benchmark::State &S) {
    CHAR16 Out[BufferChars];
    for (auto _ : S) {
      benchmark::DoNotOptimize(Engine(Out));
      benchmark::ClobberMemory();
    }
  });
  benchmark::RegisterBenchmark((std::string(Name) + "/libc").c_str(), [=](benchmark::State &S) {
    wchar_t Out[BufferChars];
    for (auto _ : S) {
      benchmark::DoNotOptimize(Library(Out));
      benchmark::ClobberMemory();
    }
  });
}

void RegisterCases() {
  AsciiPair(
      "%d", [](CHAR8 *Out) { return FormatVariadic(Out, BufferChars, 0, "%d", SignedValue); },
      [](char *Out) { return std::snprintf(Out, BufferChars, "%d", SignedValue); });
  // The engine's "x" prints upper-case digits, the C library's "X" does.
  AsciiPair(
      "%lx", [](CHAR8 *Out) { return FormatVariadic(Out, BufferChars, 0, "%lx", LongValue); },
      [](char *Out) {
        return std::snprintf(Out, BufferChars, "%llX", static_cast<unsigned long long>(LongValue));
      });
  AsciiPair(
      "%08X", [](CHAR8 *Out) { return FormatVariadic(Out, BufferChars, 0, "%08X", HexValue); },
      [](char *Out) { return std::snprintf(Out, BufferChars, "%08X", HexValue); });
  AsciiPair(
      "%-20a|", [](CHAR8 *Out) { return FormatVariadic(Out, BufferChars, 0, "%-20a|", AsciiText); },
      [](char *Out) { return std::snprintf(Out, BufferChars, "%-20s|", AsciiText); });
  AsciiPair(
      "%g", [](CHAR8 *Out) { return FormatVariadic(Out, BufferChars, 0, "%g", GuidBytes); },
      [](char *Out) {
        const UINT8 *G = GuidBytes;
        return std::snprintf(Out, BufferChars, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                             G[0] | (G[1] << 8) | (G[2] << 16) | (static_cast<UINT32>(G[3]) << 24),
                             G[4] | (G[5] << 8), G[6] | (G[7] << 8), G[8], G[9], G[10], G[11],
                             G[12], G[13], G[14], G[15]);
      });
  AsciiPair(
      "Pci(0x%x,0x%x)",
      [](CHAR8 *Out) {
        return FormatVariadic(Out, BufferChars, 0, "Pci(0x%x,0x%x)", PciDevice, PciFunction);
      },
      [](char *Out) {
        return std::snprintf(Out, BufferChars, "Pci(0x%X,0x%X)", PciDevice, PciFunction);
      });

  WidePair(
      "wide %d",
      [](CHAR16 *Out) { return FormatToWideBuffer(Out, 2 * BufferChars, u"%d", SignedValue); },
      [](wchar_t *Out) { return std::swprintf(Out, BufferChars, L"%d", SignedValue); });
  WidePair(
      "wide %-20s|",
      [](CHAR16 *Out) { return FormatToWideBuffer(Out, 2 * BufferChars, u"%-20s|", WideText); },
      [](wchar_t *Out) { return std::swprintf(Out, BufferChars, L"%-20ls|", WideLibText); });
  WidePair(
      "wide Pci(0x%x,0x%x)",
      [](CHAR16 *Out) {
        return FormatToWideBuffer(Out, 2 * BufferChars, u"Pci(0x%x,0x%x)", PciDevice, PciFunction);
      },
      [](wchar_t *Out) {
        return std::swprintf(Out, BufferChars, L"Pci(0x%X,0x%X)", PciDevice, PciFunction);
      });
  // What a renderer's append costs: a count pass, then the write pass.
  WidePair(
      "wide Pci count+write",
      [](CHAR16 *Out) {
        const UINT64 Slots[] = {PciDevice, PciFunction};
        const FormatArgList List = {Slots, 2};
        const UINTN Needed =
            FormatToBuffer(nullptr, 0, FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT | FMT_MEASURE_ONLY,
                           u"Pci(0x%x,0x%x)", &List);
        return FormatToBuffer(Out, Needed + 1, FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT, u"Pci(0x%x,0x%x)",
                              &List);
      },
      [](wchar_t *Out) {
        return std::swprintf(Out, BufferChars, L"Pci(0x%X,0x%X)", PciDevice, PciFunction);
      });
  WidePair(
      "wide %g",
      [](CHAR16 *Out) { return FormatToWideBuffer(Out, 2 * BufferChars, u"%g", GuidBytes); },
      [](wchar_t *Out) {
        const UINT8 *G = GuidBytes;
        return std::swprintf(Out, BufferChars, L"%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                             G[0] | (G[1] << 8) | (G[2] << 16) | (static_cast<UINT32>(G[3]) << 24),
                             G[4] | (G[5] << 8), G[6] | (G[7] << 8), G[8], G[9], G[10], G[11],
                             G[12], G[13], G[14], G[15]);
      });
}

// Prints the usual table, and keeps each case's time per iteration so the
// ratios can follow it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    // With repetitions the median stands for the case, else the one run.
    for (const Run &R : Runs) {
      const bool Median = R.run_type == Run::RT_Aggregate && R.aggregate_name == "median";
      const bool Single = R.run_type == Run::RT_Iteration && Runs.size() == 1;
      if (!Median && !Single)
        continue;
      const std::string Name = R.run_name.function_name;
      const double PerIteration = R.GetAdjustedRealTime();
      const std::size_t Slash = Name.rfind('/');
      Times[Name.substr(0, Slash)][Name.substr(Slash + 1)] = PerIteration;
    }
  }

  void PrintRatios() const {
    std::printf("\n%-24s %12s %12s %8s\n", "case", "engine ns", "libc ns", "ratio");
    for (const std::string &Case : CaseOrder) {
      if (Times.count(Case) == 0)
        continue;
      const auto &Pair = Times.at(Case);
      if (Pair.count("engine") == 0 || Pair.count("libc") == 0)
        continue;
      std::printf("%-24s %12.1f %12.1f %8.3f\n", Case.c_str(), Pair.at("engine"), Pair.at("libc"),
                  Pair.at("engine") / Pair.at("libc"));
    }
  }

private:
  std::map<std::string, std::map<std::string, double>> Times;
};

} // namespace

int main(int argc, char **argv) {
  RegisterCases();
  benchmark::Initialize(&argc, argv);
  RatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  Reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
