// SPDX-License-Identifier: MIT
// Times every case of FormatCases.h on its three sides (engine, C library,
// {fmt}) after checking that they print the same text, then prints the
// ratios engine / C library and engine / {fmt} with their goals.
#include "bench/print/FormatCases.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace benchprint;

// Goals: the engine takes at most this share of each peer's time.
constexpr double LibcGoal = 0.40;
constexpr double FmtGoal = 1.0;

template <typename Unit, typename Call>
void Register(const std::string &Name, const char *Side, Call Fn) {
  benchmark::RegisterBenchmark((Name + "/" + Side).c_str(), [=](benchmark::State &S) {
    Unit Out[BufferChars];
    for (auto _ : S) {
      benchmark::DoNotOptimize(Fn(Out));
      benchmark::ClobberMemory();
    }
  });
}

struct Registrar : CaseSides<Registrar> {
  std::vector<std::string> Order;

  template <typename Unit, typename Call>
  void Side(const char *Name, const char *SideName, Call Fn) {
    if (Order.empty() || Order.back() != Name)
      Order.push_back(Name);
    Register<Unit>(Name, SideName, Fn);
  }
};

// Prints the usual table, and keeps each case's median time per iteration
// (or its one run) so the ratios can follow it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run &R : Runs) {
      const bool Median = R.run_type == Run::RT_Aggregate && R.aggregate_name == "median";
      const bool Single = R.run_type == Run::RT_Iteration && Runs.size() == 1;
      if (!Median && !Single)
        continue;
      const std::string Name = R.run_name.function_name;
      const std::size_t Slash = Name.rfind('/');
      Times[Name.substr(0, Slash)][Name.substr(Slash + 1)] = R.GetAdjustedRealTime();
    }
  }

  void PrintRatios(const std::vector<std::string> &Order) const {
    std::printf("\n%-22s %9s %9s %7s %5s %9s %7s %5s\n", "case", "engine ns", "libc ns", "ratio",
                "goal", "fmt ns", "ratio", "goal");
    for (const std::string &Case : Order) {
      if (Times.count(Case) == 0)
        continue;
      const auto &Sides = Times.at(Case);
      if (Sides.count("engine") == 0 || Sides.count("libc") == 0)
        continue;
      const double Engine = Sides.at("engine");
      std::printf("%-22s %9.1f %9.1f %7.3f %5s", Case.c_str(), Engine, Sides.at("libc"),
                  Engine / Sides.at("libc"),
                  Engine / Sides.at("libc") <= LibcGoal ? "met" : "OVER");
      if (Sides.count("fmt") != 0)
        std::printf(" %9.1f %7.3f %5s\n", Sides.at("fmt"), Engine / Sides.at("fmt"),
                    Engine / Sides.at("fmt") <= FmtGoal ? "met" : "OVER");
      else
        std::printf(" %9s %7s %5s\n", "-", "-", "-");
    }
    std::printf("goals: engine / C library <= %.2f, engine / {fmt} <= %.2f on every case\n",
                LibcGoal, FmtGoal);
  }

private:
  std::map<std::string, std::map<std::string, double>> Times;
};

} // namespace

int main(int argc, char **argv) {
  Registrar Cases;
  VisitCases(Cases);
  if (Cases.Failed)
    return 1;
  benchmark::Initialize(&argc, argv);
  RatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  Reporter.PrintRatios(Cases.Order);
  benchmark::Shutdown();
  return 0;
}
