// SPDX-License-Identifier: MIT
// Device path text conversion, timed: whole paths and single nodes of every
// kind, both directions, ours on the simulator's pool and on plain malloc,
// and libefivar's formatter on the same binaries. After the usual table the
// run prints the ratios ours / libefivar and the parse times per keyword,
// and with --nsg_csv=FILE writes one line per case for plot.py.
#include "bench/devicepath/BenchCases.h"
#include "bench/devicepath/PlainPool.h"
#include "sim/FirmwareSimulator.h"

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
    // The base class prints the usual table; without this call the run would show no results.
    ConsoleReporter::ReportRuns(Runs);
    for (const Run &R : Runs) {
      // With repetitions, the single runs and the other aggregates are ignored and only the median
      // is kept. Without them no aggregate exists, so the only run is taken.
      const bool Median = R.run_type == Run::RT_Aggregate && R.aggregate_name == "median";
      const bool Single = R.run_type == Run::RT_Iteration && R.repetitions <= 1;
      if (Median || Single)
        Nanoseconds[R.run_name.function_name] = R.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> Nanoseconds; // per iteration
};

// Joins a case with its time; one iteration is one run over the whole sample set, not one path.
struct Row {
  const BenchCase *Case = nullptr;
  double Ns = 0; // per iteration
};

class Results {
public:
  // Rows point into Cases, so that vector must outlive this object and must not be resized. Cases
  // without a time, such as those left out by a benchmark filter, get no row.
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
  // Like PerNode, but divided by the paths: 256000 ns for a run over 256 paths gives 1000 ns. It
  // also returns -1 for a case that did not run.
  double PerPath(const std::string &Name) const {
    auto It = Rows.find(Name);
    return It == Rows.end() ? -1 : It->second.Ns / It->second.Case->Paths;
  }
  // Null means that the case does not exist or did not run; callers use it to skip table rows.
  const BenchCase *Find(const std::string &Name) const {
    auto It = Rows.find(Name);
    return It == Rows.end() ? nullptr : It->second.Case;
  }
  std::map<std::string, Row> Rows;
};

// The -1 of a case that did not run is not positive, so it carries through as -1 to PrintRatio and
// Verdict.
double Ratio(double A, double B) {
  return A > 0 && B > 0 ? A / B : -1;
}

// The dash has the width of a number, so the columns stay aligned.
void PrintRatio(double R) {
  if (R < 0)
    std::printf(" %7s", "-");
  else
    std::printf(" %7.3f", R);
}

// Goals, ours on malloc ("plain") against libefivar driven one call into a
// fixed buffer plus an owned copy (callgrind_table.py states the same for
// the instruction counts).
constexpr double BootRenderGoal = 0.25;
constexpr double CorpusRenderGoal = 0.25;
constexpr double KindRenderGoal = 0.6;
// Parsing the boot paths should take no longer than rendering them.
constexpr double ParseOverRenderGoal = 1.0;

// The goal itself still counts as met: 0.25 against 0.25 is "met", 0.251 is not.
const char *Verdict(double Ratio, double Goal) {
  return Ratio < 0 ? "not run" : Ratio <= Goal ? "met" : "NOT MET";
}

void PrintTables(const std::vector<BenchCase> &Cases, const Results &Res) {
  std::printf("\n== whole paths (ns per path; ratio = ours / libefivar one call + owned copy;"
              " 2call = libefivar's size query + malloc + call + free)\n");
  std::printf("%-26s %9s %9s %9s %9s %7s %7s %7s %11s %7s %7s\n", "set", "ours", "plain",
              "libefivar", "2call", "ratio", "r.plain", "r.2call", "nodes/s", "nodes", "allocs");
  for (const char *Dir : {"render", "parse"}) {
    // The common sets have no parse cases, so Find returns null for them and the row is skipped.
    for (const char *Set : {"boot", "mixed", "boot-common", "corpus-common"}) {
      const std::string Prefix = std::string(Dir) + "/path/" + Set + "/";
      const BenchCase *Ours = Res.Find(Prefix + "ours");
      if (Ours == nullptr)
        continue;
      const double O = Res.PerPath(Prefix + "ours");
      const double P = Res.PerPath(Prefix + "ours-plain");
      const double E = Res.PerPath(Prefix + "libefivar");
      const double E2 = Res.PerPath(Prefix + "libefivar-2call");
      // The libefivar times are passed as strings so that a dash can take their place. Adding 0.5
      // before the cast rounds to the nearest integer: 123.6 prints as 124.
      std::printf("%-26s %9.1f %9.1f %9s %9s", (std::string(Dir) + " " + Set).c_str(), O, P,
                  E > 0 ? std::to_string(static_cast<long>(E + 0.5)).c_str() : "-",
                  E2 > 0 ? std::to_string(static_cast<long>(E2 + 0.5)).c_str() : "-");
      PrintRatio(Ratio(O, E));
      PrintRatio(Ratio(P, E));
      PrintRatio(Ratio(P, E2));
      // O times the paths is the time of one run in nanoseconds. For 1024 nodes in 256 paths at
      // 1000 ns per path that is 1e9 * 1024 / 256000, or 4000000 nodes per second.
      std::printf(" %11.0f %7.2f %7.2f\n", 1e9 * Ours->Items / (O * Ours->Paths),
                  static_cast<double>(Ours->Items) / Ours->Paths, Ours->AllocationsPerPath);
    }
  }
  const double BootRatio = Ratio(Res.PerPath("render/path/boot-common/ours-plain"),
                                 Res.PerPath("render/path/boot-common/libefivar"));
  const double CorpusRatio = Ratio(Res.PerPath("render/path/corpus-common/ours-plain"),
                                   Res.PerPath("render/path/corpus-common/libefivar"));
  // Both sides cover the same boot paths on malloc, so their times per path compare directly.
  const double ParseOverRender =
      Ratio(Res.PerPath("parse/path/boot/ours-plain"), Res.PerPath("render/path/boot/ours-plain"));
  std::printf("goal: render boot-common, plain / libefivar <= %.2f: %.3f, %s\n", BootRenderGoal,
              BootRatio, Verdict(BootRatio, BootRenderGoal));
  std::printf("goal: render corpus-common, plain / libefivar <= %.2f: %.3f, %s\n", CorpusRenderGoal,
              CorpusRatio, Verdict(CorpusRatio, CorpusRenderGoal));
  std::printf("goal: parse / render of the boot paths, plain, <= %.2f: %.3f, %s\n",
              ParseOverRenderGoal, ParseOverRender, Verdict(ParseOverRender, ParseOverRenderGoal));
  if (const BenchCase *Parse = Res.Find("parse/path/boot/ours")) {
    // The limit follows from the average path length: 1024 nodes in 256 paths are 4 nodes each,
    // which allows 5 allocations per path.
    const double Nodes = static_cast<double>(Parse->Items) / Parse->Paths;
    std::printf("goal: allocations per parsed boot path <= nodes + 1 = %.2f: %.2f, %s\n", Nodes + 1,
                Parse->AllocationsPerPath,
                Parse->AllocationsPerPath <= Nodes + 1 ? "met" : "NOT MET");
  }

  std::printf("\n== render per kind (ns per node; ratio = ours / libefivar one call + owned copy,"
              " goal <= %.1f; \"differs\": libefivar prints another text)\n",
              KindRenderGoal);
  std::printf("%-24s %9s %9s %9s %9s %7s %7s %7s\n", "kind", "ours", "plain", "libefivar", "2call",
              "ratio", "r.plain", "allocs");
  std::size_t Compared = 0, Over = 0, OverPlain = 0, SameText = 0, AtOrBelowPlain = 0;
  double Worst = 0, WorstPlain = 0;
  std::string WorstKind, WorstPlainKind;
  for (const BenchCase &C : Cases) {
    const benchdp::CaseName N = benchdp::SplitCaseName(C.Name);
    // Looking only at the "ours" cases gives one row per kind; the times of the other
    // implementations are fetched by name.
    if (N.Direction != "render" || N.Scope != "kind" || N.Impl != "ours")
      continue;
    const std::string Prefix = "render/kind/" + N.Set + "/";
    const double O = Res.PerNode(Prefix + "ours");
    const double P = Res.PerNode(Prefix + "ours-plain");
    const double E = Res.PerNode(Prefix + "libefivar");
    const double E2 = Res.PerNode(Prefix + "libefivar-2call");
    const BenchCase *Peer = Res.Find(Prefix + "libefivar");
    // A kind without a libefivar result is not marked as differing, it shows dashes instead.
    const bool Differs = Peer != nullptr && !Peer->SameText;
    std::printf("%-24s %9.1f %9.1f %9s %9s", N.Set.c_str(), O, P,
                E > 0 ? std::to_string(static_cast<long>(E + 0.5)).c_str() : "-",
                E2 > 0 ? std::to_string(static_cast<long>(E2 + 0.5)).c_str() : "-");
    const double R = Ratio(O, E), RP = Ratio(P, E);
    PrintRatio(R);
    PrintRatio(RP);
    std::printf(" %7.2f%s%s\n", C.AllocationsPerPath, Differs ? "  differs" : "",
                RP > KindRenderGoal ? "  over goal" : "");
    // R is positive only when both ours and libefivar ran, so kinds without a peer do not enter
    // the summary.
    if (R > 0) {
      ++Compared;
      Over += R > KindRenderGoal;
      OverPlain += RP > KindRenderGoal;
      // Kinds with another text are still compared and can be the worst one, but the goal below
      // counts only those where both sides print the same.
      if (!Differs) {
        ++SameText;
        AtOrBelowPlain += RP <= KindRenderGoal;
      }
      if (R > Worst)
        Worst = R, WorstKind = N.Set;
      if (RP > WorstPlain)
        WorstPlain = RP, WorstPlainKind = N.Set;
    }
  }
  std::printf("kinds compared: %zu; over %.1f: %zu (plain pool: %zu); worst %.3f (%s), plain "
              "worst %.3f (%s)\n",
              Compared, KindRenderGoal, Over, OverPlain, Worst, WorstKind.c_str(), WorstPlain,
              WorstPlainKind.c_str());
  std::printf("goal: every kind printing the same text at or below %.1f on malloc: %zu of %zu,"
              " %s\n",
              KindRenderGoal, AtOrBelowPlain, SameText,
              SameText == 0                ? "not run"
              : AtOrBelowPlain == SameText ? "met"
                                           : "NOT MET");
  std::vector<std::pair<double, std::string>> Parse;
  for (const BenchCase &C : Cases) {
    const benchdp::CaseName N = benchdp::SplitCaseName(C.Name);
    // The test for a positive time drops keywords that were filtered out of this run.
    if (N.Direction == "parse" && N.Scope == "keyword" && N.Impl == "ours" &&
        Res.PerNode(C.Name) > 0)
      Parse.push_back({Res.PerNode(C.Name), N.Set});
  }
  // Without any keyword there is no median to take, so the second table is left out.
  if (Parse.empty())
    return;
  // A separate sorted copy, so that the table itself keeps the order of the cases.
  std::vector<double> Sorted;
  for (const auto &P : Parse)
    Sorted.push_back(P.first);
  std::sort(Sorted.begin(), Sorted.end());
  const std::size_t M = Sorted.size();
  // An even count takes the mean of the two middle values: 80, 100, 120 and 200 give 110, so a
  // keyword is over the goal above 220 ns.
  const double Median = M % 2 ? Sorted[M / 2] : (Sorted[M / 2 - 1] + Sorted[M / 2]) / 2;
  std::printf("\n== parse per keyword (ns per node; x = time / median keyword, goal <= 2)\n");
  std::printf("%-24s %9s %12s %6s %9s %7s\n", "keyword", "ours", "nodes/s", "x", "plain", "allocs");
  std::size_t OverParse = 0;
  for (const auto &[Ns, Keyword] : Parse) {
    const std::string Prefix = "parse/keyword/" + Keyword + "/";
    // Cannot be null, because only keywords with a measured "ours" case were put into Parse.
    const BenchCase *C = Res.Find(Prefix + "ours");
    std::printf("%-24s %9.1f %12.0f %6.2f %9.1f %7.2f%s\n", Keyword.c_str(), Ns, 1e9 / Ns,
                Ns / Median, Res.PerNode(Prefix + "ours-plain"), C->AllocationsPerPath,
                Ns > 2 * Median ? "  over goal" : "");
    OverParse += Ns > 2 * Median;
  }
  std::printf("keywords: %zu; median %.1f ns per node; slowest %.2fx median; over 2x: %zu\n", M,
              Median, Sorted.back() / Median, OverParse);
  std::printf("goal: no keyword above 2x the median keyword: %s\n",
              OverParse == 0 ? "met" : "NOT MET");
}

void WriteCsv(const char *Path, const std::vector<BenchCase> &Cases, const Results &Res) {
  std::FILE *Out = std::fopen(Path, "w");
  // A file that cannot be opened costs only the CSV; the tables are already printed and main still
  // returns 0.
  if (Out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", Path);
    return;
  }
  std::fprintf(Out, "name,items,paths,ns_per_run,allocations_per_path\n");
  for (const BenchCase &C : Cases) {
    // Cases that did not run get no line. The time written is for the whole run, so a reader has
    // to divide it by items or paths.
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
  // Takes out the options of this program and closes the gaps in argv, since the library would
  // report them as unrecognized. Kept never passes I, so no argument is overwritten before it is
  // read. The numbers are the lengths of the option prefixes.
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

  // Must exist before BuildCases, which parses and counts allocations on the active simulator, and
  // must stay until the last case has run.
  sim::Firmware Firmware;
  std::vector<std::string> Notes;
  const std::vector<BenchCase> Cases = benchdp::BuildCases(Options, &Notes);
  for (const std::string &Note : Notes)
    std::printf("%s\n", Note.c_str());
  // Gets the notes out before the library starts to write its own output.
  std::fflush(stdout);

  for (const BenchCase &C : Cases) {
    // The closure holds a reference to an element of Cases, so the vector must stay unchanged
    // until the benchmarks have run.
    benchmark::RegisterBenchmark(C.Name.c_str(), [&C](benchmark::State &State) {
      if (C.PlainPool) {
        // Opened outside the timing loop, so switching the pool is not measured, and closed when
        // the case is done, so the next one finds the simulator's pool again.
        benchdp::PlainPoolScope Plain;
        for (auto _ : State)
          C.Run();
      } else {
        for (auto _ : State)
          C.Run();
      }
      // Items are nodes, so the rate the library prints is nodes per second.
      State.SetItemsProcessed(static_cast<std::int64_t>(State.iterations() * C.Items));
      State.counters["allocs/path"] = C.AllocationsPerPath;
    });
  }
  // Reads the arguments left over from the loop above; a misspelled option is therefore reported
  // only after the samples have been built.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  MedianReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  // Has to wait for the run to finish, because the reporter collects the times during it.
  const Results Res(Cases, Reporter.Nanoseconds);
  PrintTables(Cases, Res);
  if (Csv != nullptr)
    WriteCsv(Csv, Cases, Res);
  benchmark::Shutdown();
  return 0;
}
