// SPDX-License-Identifier: MIT
#include "bench/devicepath/BenchCases.h"

#include "bench/devicepath/BenchCorpus.h"
#include "bench/devicepath/EfivarPeer.h"
#include "bench/devicepath/PlainPool.h"
#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"
#include "platform/ServiceTables.h"
#include "sim/FirmwareSimulator.h"
#include "tests/corpus/PathCorpus.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <memory>

namespace benchdp {

namespace {

// The sample sets outlive the cases that refer to them.
struct Samples {
  // Filled from GenerateBootPaths and checked to render back exactly, see BootPaths.
  PathSet Boot;
  PathSet Mixed;
  // KeepCommon fills Texts, Binaries and Nodes of the two common sets but leaves WideTexts empty,
  // so these sets can feed render cases only.
  PathSet BootCommon;   // boot paths whose every node libefivar renders under our keyword
  PathSet CorpusCommon; // the same for the random corpus
  // The closures of the cases refer to these sets by index, so the order must not change once
  // cases are built.
  std::vector<KindSet> Kinds;
  std::vector<KeywordSet> Keywords;
};

// Freeing inside the loop makes the release of each text part of the measured time, as it is in
// the ours-plain and libefivar runs it is compared with.
void RenderAll(const std::vector<Bytes> &Paths, bool AllowShortcuts) {
  for (const Bytes &Path : Paths) {
    PathToTextResult R = DevicePathToText(Path.data(), Path.size(), 0, AllowShortcuts ? 1 : 0);
    benchmark::DoNotOptimize(R.Length);
    gBS->FreePool(R.Text);
  }
}

// Takes texts that were widened beforehand, so the conversion to CHAR16 is not part of the time.
void ParseAllPaths(const std::vector<std::u16string> &Texts) {
  for (const std::u16string &Text : Texts) {
    PathFromTextResult R = TextToDevicePath(Text.c_str());
    benchmark::DoNotOptimize(R.Size);
    gBS->FreePool(R.Path);
  }
}

// Uses the single-node entry point, so one text counts as both one item and one path in the
// keyword cases.
void ParseAllNodes(const std::vector<std::u16string> &Texts) {
  for (const std::u16string &Text : Texts) {
    PathFromTextResult R = TextToDeviceNode(Text.c_str());
    benchmark::DoNotOptimize(R.Size);
    gBS->FreePool(R.Path);
  }
}

void EfivarAll(const std::vector<Bytes> &Paths, const std::vector<std::size_t> &TextSizes) {
  for (std::size_t I = 0; I < Paths.size(); ++I)
    benchmark::DoNotOptimize(EfivarRenderOwned(Paths[I].data(), Paths[I].size(), TextSizes[I]));
}

// No size is passed here, so finding it is part of the cost being timed.
void EfivarAllTwoCalls(const std::vector<Bytes> &Paths) {
  for (const Bytes &Path : Paths)
    benchmark::DoNotOptimize(EfivarRenderTwoCalls(Path.data(), Path.size()));
}

// Works on its own copy, so the sample texts keep their case. The cast to unsigned char is needed
// because tolower is undefined for negative values other than EOF.
std::string Lower(std::string Text) {
  for (char &C : Text)
    C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Text;
}

// Pool allocations one run of Case makes, per path, on the simulator.
double MeasureAllocations(const BenchCase &Case) {
  // The figure is the growth of the simulator's allocation counter over one untimed run: with 4
  // paths, a counter going from 100 to 120 gives 5.0. Nothing else may allocate from that pool in
  // between.
  const std::size_t Before = sim::Active()->Pool().Allocations;
  Case.Run();
  const std::size_t After = sim::Active()->Pool().Allocations;
  // An empty sample set reports 0.0 instead of dividing by zero.
  return Case.Paths == 0 ? 0.0 : static_cast<double>(After - Before) / Case.Paths;
}

// "ours" on the simulator's pool, and "ours-plain" on malloc.
void AddOurs(std::vector<BenchCase> *Cases, const std::string &Prefix, std::size_t Items,
             std::size_t Paths, std::function<void()> Run) {
  // The simulator case must be built and measured first, because the plain case is given its
  // allocation figure instead of being measured. Both hold a copy of the same Run, so they do
  // identical work and differ only in the PlainPool flag.
  BenchCase Ours{Prefix + "/ours", Items, Paths, false, 0, Run};
  Ours.AllocationsPerPath = MeasureAllocations(Ours);
  Cases->push_back(Ours);
  BenchCase Plain{Prefix + "/ours-plain", Items, Paths, true, Ours.AllocationsPerPath, Run};
  Cases->push_back(Plain);
}

// Whether libefivar renders the kind: its text carries our keyword.
bool SameKeywords(const std::string &Ours, const std::string &Theirs) {
  return NodeKeywords(Ours) == NodeKeywords(Theirs);
}

// Both ways of driving libefivar over the same paths.
void AddEfivar(std::vector<BenchCase> *Cases, const std::string &Prefix, std::size_t Items,
               const std::vector<Bytes> *Paths, bool SameText) {
  // The sizes are shared with the closure and live as long as it does. Paths is captured as a bare
  // pointer into Samples, which the "ours" closures in the same Cases list keep alive, so the
  // libefivar cases must not outlive those.
  auto TextSizes = std::make_shared<std::vector<std::size_t>>();
  for (const Bytes &Path : *Paths)
    TextSizes->push_back(EfivarTextSize(Path.data(), Path.size()));
  Cases->push_back(BenchCase{Prefix + "/libefivar", Items, Paths->size(), false, 0,
                             [Paths, TextSizes] { EfivarAll(*Paths, *TextSizes); }, SameText});
  Cases->push_back(BenchCase{Prefix + "/libefivar-2call", Items, Paths->size(), false, 0,
                             [Paths] { EfivarAllTwoCalls(*Paths); }, SameText});
}

// The paths of From that libefivar renders node for node, into To; how
// many of them it renders byte for byte as we do (case aside).
std::size_t KeepCommon(const PathSet &From, PathSet *To) {
  std::size_t Identical = 0;
  for (std::size_t I = 0; I < From.Binaries.size(); ++I) {
    std::string Theirs;
    // A path is dropped when libefivar refuses it or when its keywords differ from ours, so that
    // both sides of a comparison do the same conversion.
    if (EfivarText(From.Binaries[I], &Theirs) && SameKeywords(From.Texts[I], Theirs)) {
      To->Texts.push_back(From.Texts[I]);
      To->Binaries.push_back(From.Binaries[I]);
      To->Nodes += NodeCount(From.Binaries[I]);
      // Adds 1 for a match and 0 otherwise. A path whose text differs is still kept, it is just
      // not counted here.
      Identical += Lower(From.Texts[I]) == Lower(Theirs);
    }
  }
  return Identical;
}

} // namespace

CaseName SplitCaseName(const std::string &Name) {
  CaseName Parts;
  // The order of the pointers is the order of the parts in a name: "render/path/boot/ours-plain"
  // gives "render", "path", "boot" and "ours-plain".
  std::string *Fields[] = {&Parts.Direction, &Parts.Scope, &Parts.Set, &Parts.Impl};
  std::size_t Start = 0;
  for (int I = 0; I < 4; ++I) {
    // The fourth part is not searched for a slash and takes all the text that is left.
    const std::size_t Slash = I < 3 ? Name.find('/', Start) : std::string::npos;
    *Fields[I] = Name.substr(Start, Slash == std::string::npos ? std::string::npos : Slash - Start);
    // A name with fewer than four parts leaves the remaining fields empty.
    if (Slash == std::string::npos)
      break;
    Start = Slash + 1;
  }
  return Parts;
}

std::vector<BenchCase> BuildCases(const CaseOptions &Options, std::vector<std::string> *Notes) {
  // Shared ownership lets the sets survive this function: each "ours" closure below captures S by
  // value.
  auto S = std::make_shared<Samples>();
  S->Boot = BootPaths(Options.BootPaths, Options.Seed);
  // Every set adds its own offset to the seed, so the sets draw from different random sequences
  // yet repeat from run to run.
  for (const std::string &Text : corpus::GeneratePaths(Options.BootPaths, Options.Seed + 1)) {
    S->Mixed.Texts.push_back(Text);
    S->Mixed.WideTexts.push_back(Widen(Text));
    S->Mixed.Binaries.push_back(ParseOrDie(Text));
    S->Mixed.Nodes += NodeCount(S->Mixed.Binaries.back());
  }
  S->Kinds = RenderKinds(Options.PerTemplate, Options.Seed + 2);
  S->Keywords = ParseKeywords(Options.PerTemplate, Options.Seed + 3);

  char Line[512];
  const bool Peer = EfivarLinked();
  // Only needed until KeepCommon has copied the usable paths out of it.
  PathSet Corpus;
  if (Peer) {
    std::size_t Identical = KeepCommon(S->Boot, &S->BootCommon);
    std::snprintf(Line, sizeof(Line),
                  "boot paths libefivar renders node for node: %zu of %zu (same text: %zu)",
                  S->BootCommon.Binaries.size(), S->Boot.Binaries.size(), Identical);
    Notes->push_back(Line);
    for (const std::string &Text : corpus::GeneratePaths(Options.CorpusPaths, Options.Seed + 4)) {
      Corpus.Texts.push_back(Text);
      Corpus.Binaries.push_back(ParseOrDie(Text));
    }
    Identical = KeepCommon(Corpus, &S->CorpusCommon);
    std::snprintf(Line, sizeof(Line),
                  "corpus paths libefivar renders node for node: %zu of %zu (same text: %zu)",
                  S->CorpusCommon.Binaries.size(), Corpus.Binaries.size(), Identical);
    Notes->push_back(Line);
  }

  std::vector<BenchCase> Cases;
  AddOurs(&Cases, "render/path/boot", S->Boot.Nodes, S->Boot.Binaries.size(),
          [S] { RenderAll(S->Boot.Binaries, false); });
  AddOurs(&Cases, "render/path/mixed", S->Mixed.Nodes, S->Mixed.Binaries.size(),
          [S] { RenderAll(S->Mixed.Binaries, false); });
  // An empty set gets no cases, as times per node and per path would then divide by zero.
  if (Peer && !S->BootCommon.Binaries.empty()) {
    AddOurs(&Cases, "render/path/boot-common", S->BootCommon.Nodes, S->BootCommon.Binaries.size(),
            [S] { RenderAll(S->BootCommon.Binaries, false); });
    AddEfivar(&Cases, "render/path/boot-common", S->BootCommon.Nodes, &S->BootCommon.Binaries,
              true);
  }
  if (Peer && !S->CorpusCommon.Binaries.empty()) {
    AddOurs(&Cases, "render/path/corpus-common", S->CorpusCommon.Nodes,
            S->CorpusCommon.Binaries.size(), [S] { RenderAll(S->CorpusCommon.Binaries, false); });
    AddEfivar(&Cases, "render/path/corpus-common", S->CorpusCommon.Nodes, &S->CorpusCommon.Binaries,
              true);
  }
  // The node count taken from the binaries serves for parsing too, because each binary was parsed
  // from the text with the same index.
  AddOurs(&Cases, "parse/path/boot", S->Boot.Nodes, S->Boot.WideTexts.size(),
          [S] { ParseAllPaths(S->Boot.WideTexts); });
  AddOurs(&Cases, "parse/path/mixed", S->Mixed.Nodes, S->Mixed.WideTexts.size(),
          [S] { ParseAllPaths(S->Mixed.WideTexts); });

  for (std::size_t K = 0; K < S->Kinds.size(); ++K) {
    const KindSet &Kind = S->Kinds[K];
    const std::string Prefix = "render/kind/" + Kind.Kind;
    const std::size_t Count = Kind.Binaries.size();
    // Each sample is one node in its own path, hence Count for items and paths alike.
    AddOurs(&Cases, Prefix, Count, Count,
            [S, K] { RenderAll(S->Kinds[K].Binaries, S->Kinds[K].Shortcut); });
    if (!Peer)
      continue;
    std::string Theirs;
    std::size_t Same = 0, Identical = 0;
    for (std::size_t I = 0; I < Count; ++I) {
      std::string Text;
      if (!EfivarText(Kind.Binaries[I], &Text))
        Text = "<refused>";
      // The first sample's text stands for the kind in the note, cut to 70 characters by the
      // format.
      if (I == 0)
        Theirs = Text;
      Same += SameKeywords(Kind.Texts[I], Text);
      Identical += Lower(Kind.Texts[I]) == Lower(Text);
    }
    std::snprintf(Line, sizeof(Line),
                  "kind %-24s %-9s same keyword %2zu/%zu, same text %2zu/%zu: %.70s",
                  Kind.Kind.c_str(), Same == Count ? "compared" : "skipped", Same, Count, Identical,
                  Count, Theirs.c_str());
    Notes->push_back(Line);
    // One sample with another keyword excludes the whole kind from the comparison. With 16
    // samples, 16 equal keywords and 12 equal texts, the kind is timed but marked as printing
    // another text.
    if (Same == Count)
      AddEfivar(&Cases, Prefix, Count, &S->Kinds[K].Binaries, Identical == Count);
  }

  for (std::size_t K = 0; K < S->Keywords.size(); ++K) {
    const std::size_t Count = S->Keywords[K].Texts.size();
    // Parsing has no libefivar counterpart here, so a keyword gets the two "ours" cases only.
    AddOurs(&Cases, "parse/keyword/" + S->Keywords[K].Keyword, Count, Count,
            [S, K] { ParseAllNodes(S->Keywords[K].Texts); });
  }
  return Cases;
}

} // namespace benchdp
