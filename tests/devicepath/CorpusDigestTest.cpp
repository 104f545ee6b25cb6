// SPDX-License-Identifier: MIT
// Both directions over a generated corpus of 125 paths for each template of
// the path corpus (more than 10,000 in all), compared with a digest recorded
// for each template: the bytes each text parses to, the texts those bytes
// render to under the four flag combinations, the texts of the same paths
// with node bodies changed at random (unusual field values, nodes that no
// longer fit their kind), and the bytes and the strict reading's findings of
// the texts and of the texts with one character changed at random.
// Any change of behaviour in a parser or renderer moves a digest.
//
// Each template has two digests: the lenient one (the bytes of the lenient
// reading, the renders, and the changed texts read leniently) and the strict
// one (the checked reading's bytes and findings). A change to what the
// strict reading finds moves only the second; the lenient reading's bytes
// are held by the first.
//
// A template's paths come from a generator seeded by its own text, so a
// template added for a new kind leaves the others' digests as they were; it
// has no digest until one is recorded for it. The digests are recorded in
// CorpusDigests.inc; to record them after a new template or an intended
// change of behaviour, run the test with NSG_PRINT_CORPUS_DIGESTS set and
// paste the output.
#include "devicepath/TextFindings.h"
#include "tests/corpus/PathCorpus.h"
#include "tests/devicepath/PathTextSupport.h"
#include "tests/support/FirmwareFixture.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

namespace {

struct RecordedDigest {
  const char *Template;
  std::uint64_t Lenient;
  std::uint64_t Strict;
};

constexpr RecordedDigest RecordedDigests[] = {
#include "tests/devicepath/CorpusDigests.inc"
};
constexpr std::size_t PathsPerTemplate = 125;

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

// Paths of one to four nodes of the template, now and then in two
// instances.
std::string TemplatePath(const corpus::NodeTemplate &T, std::mt19937_64 &Rng) {
  std::string Path;
  const int Instances = Rng() % 8 == 0 ? 2 : 1;
  for (int Instance = 0; Instance < Instances; ++Instance) {
    if (Instance != 0)
      Path += ",";
    const int Nodes = 1 + static_cast<int>(Rng() % 4);
    for (int N = 0; N < Nodes; ++N)
      Path.append(N != 0 ? "/" : "").append(corpus::Instantiate(T.Template, Rng));
  }
  return Path;
}

struct TemplateDigests {
  std::uint64_t Lenient;
  std::uint64_t Strict;
};

TemplateDigests DigestTemplate(const corpus::NodeTemplate &T) {
  Digest Seed;
  Seed.Add(std::string(T.Template));
  std::mt19937_64 Rng(Seed.Value);
  Digest D;
  Digest Strict;
  for (std::size_t I = 0; I < PathsPerTemplate; ++I) {
    const std::string Path = TemplatePath(T, Rng);
    const BytesOutcome Parsed = ParsePath(Path);
    D.Add(Parsed);
    if (Parsed.Path) {
      for (int Flags = 0; Flags < 4; ++Flags)
        D.Add(RenderPath(*Parsed.Path, Flags & 1, Flags & 2));
      const Bytes Changed = ChangeBodies(*Parsed.Path, Rng);
      D.Add(RenderPath(Changed, false, false));
      D.Add(RenderPath(Changed, true, true));
    }
    const std::string Changed = ChangeOneCharacter(Path, Rng);
    D.Add(ParsePath(Changed));
    Strict.AddChecked(Path);
    Strict.AddChecked(Changed);
  }
  return {D.Value, Strict.Value};
}

// The template's text as a C string literal.
std::string Quoted(const std::string &Text) {
  std::string Out = "\"";
  for (char C : Text) {
    if (C == '\\' || C == '"')
      Out += '\\';
    Out += C;
  }
  return Out + "\"";
}

class CorpusDigest : public FirmwareTest {};

TEST_F(CorpusDigest, EveryTemplateMatchesItsRecordedDigest) {
  std::map<std::string, const RecordedDigest *> Recorded;
  for (const RecordedDigest &R : RecordedDigests)
    EXPECT_TRUE(Recorded.emplace(R.Template, &R).second) << "recorded twice: " << R.Template;
  std::set<std::string> Seen;
  std::string Lines;
  std::string Unrecorded;
  for (const corpus::NodeTemplate &T : corpus::NodeTemplates()) {
    SCOPED_TRACE(T.Template);
    ASSERT_TRUE(Seen.insert(T.Template).second) << "template listed twice";
    const TemplateDigests Value = DigestTemplate(T);
    char Hex[64];
    std::snprintf(Hex, sizeof(Hex), "0x%016llXULL, 0x%016llXULL",
                  static_cast<unsigned long long>(Value.Lenient),
                  static_cast<unsigned long long>(Value.Strict));
    Lines += "    {" + Quoted(T.Template) + ", " + Hex + "},\n";
    const auto It = Recorded.find(T.Template);
    if (It == Recorded.end()) {
      Unrecorded += std::string(" ") + T.Template;
    } else {
      EXPECT_EQ(Value.Lenient, It->second->Lenient) << "the lenient reading or a renderer moved";
      EXPECT_EQ(Value.Strict, It->second->Strict) << "the strict reading moved";
    }
  }
  // A recorded template that has gone (or whose text has changed) is not
  // silently dropped.
  for (const auto &[Template, Row] : Recorded)
    EXPECT_EQ(Seen.count(Template), 1u) << "recorded template not in the corpus: " << Template;
  if (std::getenv("NSG_PRINT_CORPUS_DIGESTS") != nullptr)
    std::printf("%s", Lines.c_str());
  if (!Unrecorded.empty())
    std::printf("no digest recorded yet for:%s\n", Unrecorded.c_str());
}

} // namespace
