// SPDX-License-Identifier: MIT
// Both directions over a generated corpus of 10,000 paths, compared with
// digests recorded from the code before a refactor of the node tables: the
// bytes each text parses to, the texts those bytes render to under the four
// flag combinations, the texts of the same paths with node bodies changed at
// random (unusual field values, nodes that no longer fit their kind), and
// the bytes and the strict reading's findings of the texts and of the texts
// with one character changed at random.
// Any change of behaviour in a parser or renderer moves a digest.
//
// The digests are recorded in CorpusDigests.inc; to record them again after
// an intended change of behaviour, run the test with NSG_PRINT_CORPUS_DIGESTS
// set and paste the output.
#include "devicepath/TextFindings.h"
#include "tests/corpus/PathCorpus.h"
#include "tests/devicepath/PathTextSupport.h"
#include "tests/support/FirmwareFixture.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr std::uint64_t RecordedDigests[] = {
#include "tests/devicepath/CorpusDigests.inc"
};
constexpr std::size_t PathsPerDigest = 500;
constexpr std::size_t PathCount = 10000;
static_assert(PathCount % PathsPerDigest == 0);

// FNV-1a, 64 bits.
struct Digest {
  std::uint64_t Value = 0xCBF29CE484222325ULL;
  void Add(const void *Data, std::size_t Size) {
    const auto *Bytes = static_cast<const std::uint8_t *>(Data);
    for (std::size_t I = 0; I < Size; ++I) {
      Value ^= Bytes[I];
      Value *= 0x100000001B3ULL;
    }
  }
  void Add(std::uint64_t Number) { Add(&Number, sizeof(Number)); }
  void Add(const std::string &Text) {
    Add(Text.size());
    Add(Text.data(), Text.size());
  }
  void Add(const TextOutcome &Out) {
    Add(Out.Fault);
    Add(Out.FaultOffset);
    Add(Out.Text ? *Out.Text : std::string("<none>"));
  }
  void AddChecked(const std::string &Text) {
    const std::u16string Wide16(Text.begin(), Text.end());
    TextFinding Items[16];
    TextFindingList List = {Items, 16, 0};
    PathFromTextResult R = TextToDevicePathChecked(Wide16.c_str(), &List);
    Add(R.Fault);
    Add(R.FaultPosition);
    Add(R.Size);
    if (R.Path != nullptr) {
      Add(R.Path, R.Size);
      gBS->FreePool(R.Path);
    }
    Add(List.Count);
    for (UINTN I = 0; I < List.Count && I < List.Capacity; ++I) {
      Add(Items[I].Kind);
      Add(Items[I].Position);
      Add(Items[I].Length);
      Add(Items[I].Parameter);
      Add(Items[I].Keyword != nullptr
              ? Narrow(Items[I].Keyword, std::char_traits<char16_t>::length(Items[I].Keyword))
              : std::string("<none>"));
    }
  }
  void Add(const BytesOutcome &Out) {
    Add(Out.Fault);
    Add(Out.FaultPosition);
    if (Out.Path) {
      Add(Out.Path->size());
      Add(Out.Path->data(), Out.Path->size());
    } else {
      Add(~std::uint64_t{0});
    }
  }
};

// Every byte after the node headers is changed with probability 1/4, and
// now and then a node's Length drops or grows by one (still inside the
// buffer when it drops), so renderers see odd values and the fit checks odd
// lengths.
Bytes ChangeBodies(const Bytes &Path, std::mt19937_64 &Rng) {
  Bytes Out = Path;
  for (std::size_t At = 0; At + 4 <= Out.size();) {
    const std::size_t Length = Out[At + 2] | (Out[At + 3] << 8);
    if (Length < 4 || At + Length > Out.size())
      break;
    if (Out[At] != 0x7F) {
      for (std::size_t I = At + 4; I < At + Length; ++I)
        if (Rng() % 4 == 0)
          Out[I] = static_cast<std::uint8_t>(Rng());
      if (Rng() % 8 == 0 && Length > 4)
        Out[At + 2] = static_cast<std::uint8_t>(Out[At + 2] - 1);
    }
    At += Length;
  }
  return Out;
}

std::string ChangeOneCharacter(const std::string &Text, std::mt19937_64 &Rng) {
  static const char Replacements[] = ",0x9aFZ .-:()\"";
  std::string Out = Text;
  if (!Out.empty()) {
    const char Replacement = Replacements[Rng() % (sizeof(Replacements) - 1)];
    Out[Rng() % Out.size()] = Replacement;
  }
  return Out;
}

class CorpusDigest : public FirmwareTest {};

TEST_F(CorpusDigest, BothDirectionsMatchTheRecordedDigests) {
  const std::vector<std::string> Paths = corpus::GeneratePaths(PathCount, 20261223);
  ASSERT_EQ(Paths.size(), PathCount);
  std::mt19937_64 Rng(4021);
  std::vector<std::uint64_t> Digests;
  for (std::size_t Chunk = 0; Chunk < PathCount / PathsPerDigest; ++Chunk) {
    Digest D;
    for (std::size_t I = Chunk * PathsPerDigest; I < (Chunk + 1) * PathsPerDigest; ++I) {
      const BytesOutcome Parsed = ParsePath(Paths[I]);
      D.Add(Parsed);
      if (Parsed.Path) {
        for (int Flags = 0; Flags < 4; ++Flags)
          D.Add(RenderPath(*Parsed.Path, Flags & 1, Flags & 2));
        const Bytes Changed = ChangeBodies(*Parsed.Path, Rng);
        D.Add(RenderPath(Changed, false, false));
        D.Add(RenderPath(Changed, true, true));
      }
      const std::string Changed = ChangeOneCharacter(Paths[I], Rng);
      D.Add(ParsePath(Changed));
      D.AddChecked(Paths[I]);
      D.AddChecked(Changed);
    }
    Digests.push_back(D.Value);
  }
  if (std::getenv("NSG_PRINT_CORPUS_DIGESTS") != nullptr)
    for (std::uint64_t Value : Digests)
      std::printf("0x%016llXULL,\n", static_cast<unsigned long long>(Value));
  ASSERT_EQ(std::size(RecordedDigests), Digests.size());
  for (std::size_t Chunk = 0; Chunk < Digests.size(); ++Chunk)
    EXPECT_EQ(Digests[Chunk], RecordedDigests[Chunk])
        << "paths " << Chunk * PathsPerDigest << " to " << (Chunk + 1) * PathsPerDigest - 1;
}

} // namespace
