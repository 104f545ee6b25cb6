// Device path text conversion, timed: whole paths and single nodes of every
// kind, both directions, ours on the simulator's pool and on plain malloc,
// and libefivar's formatter on the same binaries. After the usual table the
// run prints the ratios ours / libefivar and the parse times per keyword,
// and with --nsg_csv=FILE writes one line per case for plot.py.
#include "bench/devicepath/BenchCases.h"
#include "bench/devicepath/PlainPool.h"
#include "host/FirmwareSimulator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using benchdp::BenchCase;

// Keeps the median (or the only) time per iteration of every case.
class MedianReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run &R : Runs) {
      const bool Median = R.run_type == Run::RT_Aggregate && R.aggregate_name == "median";
      const bool Single = R.run_type == Run::RT_Iteration && R.repetitions <= 1;
      if (Median || Single)
        Nanoseconds[R.run_name.function_name] = R.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> Nanoseconds; // per iteration
};

struct Row {
  const BenchCase *Case = nullptr;
  double Ns = 0; // per iteration
};

class Results {
public:
  Results(const std::vector<BenchCase> &Cases, const std::map<std::string, double> &Ns) {
    for (const BenchCase &C : Cases) {
      auto It = Ns.find(C.Name);
      if (It != Ns.end())
        Rows[C.Name] = Row{&C, It->second};
    }
  }

  // Time per node of a case, or a negative value when it did not run.
  double PerNode(const std::string &Name) const {
    auto It = Rows.find(Name);
    return It == Rows.end() ? -1 : It->second.Ns / It->second.Case->Items;
  }
  double PerPath(const std::string &Name) const {
    auto It = Rows.find(Name);
    return It == Rows.end() ? -1 : It->second.Ns / It->second.Case->Paths;
  }
  const BenchCase *Find(const std::string &Name) const {
    auto It = Rows.find(Name);
    return It == Rows.end() ? nullptr : It->second.Case;
  }
  std::map<std::string, Row> Rows;
};

double Ratio(double A, double B) {
  return A > 0 && B > 0 ? A / B : -1;
}

void PrintRatio(double R) {
  if (R < 0)
    std::printf(" %7s", "-");
  else
    std::printf(" %7.3f", R);
}

void PrintTables(const std::vector<BenchCase> &Cases, const Results &Res) {
  std::printf("\n== whole paths (ns per path; ratio = ours / libefivar)\n");
  std::printf("%-28s %10s %10s %10s %7s %7s %12s %8s\n", "set", "ours", "plain", "libefivar",
              "ratio", "r.plain", "nodes/s", "allocs");
  for (const char *Dir : {"render", "parse"}) {
    for (const char *Set : {"boot", "mixed", "boot-common"}) {
      const std::string Prefix = std::string(Dir) + "/path/" + Set + "/";
      const BenchCase *Ours = Res.Find(Prefix + "ours");
      if (Ours == nullptr)
        continue;
      const double O = Res.PerPath(Prefix + "ours");
      const double P = Res.PerPath(Prefix + "ours-plain");
      const double E = Res.PerPath(Prefix + "libefivar");
      std::printf("%-28s %10.1f %10.1f %10s", (std::string(Dir) + " " + Set).c_str(), O, P,
                  E > 0 ? std::to_string(static_cast<long>(E + 0.5)).c_str() : "-");
      PrintRatio(Ratio(O, E));
      PrintRatio(Ratio(P, E));
      std::printf(" %12.0f %8.2f\n", 1e9 * Ours->Items / (O * Ours->Paths),
                  Ours->AllocationsPerPath);
    }
  }

  std::printf("\n== render per kind (ns per node; ratio = ours / libefivar, goal <= 0.5)\n");
  std::printf("%-24s %9s %9s %9s %7s %7s %7s\n", "kind", "ours", "plain", "libefivar", "ratio",
              "r.plain", "allocs");
  std::size_t Compared = 0, Over = 0, OverPlain = 0;
  double Worst = 0, WorstPlain = 0;
  std::string WorstKind, WorstPlainKind;
  for (const BenchCase &C : Cases) {
    const benchdp::CaseName N = benchdp::SplitCaseName(C.Name);
    if (N.Direction != "render" || N.Scope != "kind" || N.Impl != "ours")
      continue;
    const std::string Prefix = "render/kind/" + N.Set + "/";
    const double O = Res.PerNode(Prefix + "ours");
    const double P = Res.PerNode(Prefix + "ours-plain");
    const double E = Res.PerNode(Prefix + "libefivar");
    std::printf("%-24s %9.1f %9.1f %9s", N.Set.c_str(), O, P,
                E > 0 ? std::to_string(static_cast<long>(E + 0.5)).c_str() : "-");
    const double R = Ratio(O, E), RP = Ratio(P, E);
    PrintRatio(R);
    PrintRatio(RP);
    std::printf(" %7.2f%s\n", C.AllocationsPerPath, R > 0.5 ? "  over goal" : "");
    if (R > 0) {
      ++Compared;
      Over += R > 0.5;
      OverPlain += RP > 0.5;
      if (R > Worst)
        Worst = R, WorstKind = N.Set;
      if (RP > WorstPlain)
        WorstPlain = RP, WorstPlainKind = N.Set;
    }
  }
  std::printf("kinds compared: %zu; over 0.5: %zu (plain pool: %zu); worst %.3f (%s), plain "
              "worst %.3f (%s)\n",
              Compared, Over, OverPlain, Worst, WorstKind.c_str(), WorstPlain,
              WorstPlainKind.c_str());

  std::vector<std::pair<double, std::string>> Parse;
  for (const BenchCase &C : Cases) {
    const benchdp::CaseName N = benchdp::SplitCaseName(C.Name);
    if (N.Direction == "parse" && N.Scope == "keyword" && N.Impl == "ours" &&
        Res.PerNode(C.Name) > 0)
      Parse.push_back({Res.PerNode(C.Name), N.Set});
  }
  if (Parse.empty())
    return;
  std::vector<double> Sorted;
  for (const auto &P : Parse)
    Sorted.push_back(P.first);
  std::sort(Sorted.begin(), Sorted.end());
  const std::size_t M = Sorted.size();
  const double Median = M % 2 ? Sorted[M / 2] : (Sorted[M / 2 - 1] + Sorted[M / 2]) / 2;
  std::printf("\n== parse per keyword (ns per node; x = time / median keyword, goal <= 3)\n");
  std::printf("%-24s %9s %12s %6s %9s %7s\n", "keyword", "ours", "nodes/s", "x", "plain", "allocs");
  std::size_t OverParse = 0;
  for (const auto &[Ns, Keyword] : Parse) {
    const std::string Prefix = "parse/keyword/" + Keyword + "/";
    const BenchCase *C = Res.Find(Prefix + "ours");
    std::printf("%-24s %9.1f %12.0f %6.2f %9.1f %7.2f%s\n", Keyword.c_str(), Ns, 1e9 / Ns,
                Ns / Median, Res.PerNode(Prefix + "ours-plain"), C->AllocationsPerPath,
                Ns > 3 * Median ? "  over goal" : "");
    OverParse += Ns > 3 * Median;
  }
  std::printf("keywords: %zu; median %.1f ns per node; slowest %.2fx median; over 3x: %zu\n", M,
              Median, Sorted.back() / Median, OverParse);
}

void WriteCsv(const char *Path, const std::vector<BenchCase> &Cases, const Results &Res) {
  std::FILE *Out = std::fopen(Path, "w");
  if (Out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", Path);
    return;
  }
  std::fprintf(Out, "name,items,paths,ns_per_run,allocations_per_path\n");
  for (const BenchCase &C : Cases) {
    auto It = Res.Rows.find(C.Name);
    if (It != Res.Rows.end())
      std::fprintf(Out, "%s,%zu,%zu,%.3f,%.3f\n", C.Name.c_str(), C.Items, C.Paths, It->second.Ns,
                   C.AllocationsPerPath);
  }
  std::fclose(Out);
}

} // namespace

int main(int argc, char **argv) {
  const char *Csv = nullptr;
  benchdp::CaseOptions Options;
  int Kept = 1;
  for (int I = 1; I < argc; ++I) {
    if (std::strncmp(argv[I], "--nsg_csv=", 10) == 0)
      Csv = argv[I] + 10;
    else if (std::strncmp(argv[I], "--nsg_boot_paths=", 17) == 0)
      Options.BootPaths = std::strtoul(argv[I] + 17, nullptr, 10);
    else if (std::strncmp(argv[I], "--nsg_per_template=", 19) == 0)
      Options.PerTemplate = std::strtoul(argv[I] + 19, nullptr, 10);
    else
      argv[Kept++] = argv[I];
  }
  argc = Kept;

  sim::Firmware Firmware;
  std::vector<std::string> Notes;
  const std::vector<BenchCase> Cases = benchdp::BuildCases(Options, &Notes);
  for (const std::string &Note : Notes)
    std::printf("%s\n", Note.c_str());
  std::fflush(stdout);

  for (const BenchCase &C : Cases) {
    benchmark::RegisterBenchmark(C.Name.c_str(), [&C](benchmark::State &State) {
      if (C.PlainPool) {
        benchdp::PlainPoolScope Plain;
        for (auto _ : State)
          C.Run();
      } else {
        for (auto _ : State)
          C.Run();
      }
      State.SetItemsProcessed(static_cast<std::int64_t>(State.iterations() * C.Items));
      State.counters["allocs/path"] = C.AllocationsPerPath;
    });
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  MedianReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const Results Res(Cases, Reporter.Nanoseconds);
  PrintTables(Cases, Res);
  if (Csv != nullptr)
    WriteCsv(Csv, Cases, Res);
  benchmark::Shutdown();
  return 0;
}
