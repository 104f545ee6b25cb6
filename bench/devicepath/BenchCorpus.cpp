// SPDX-License-Identifier: MIT
#include "bench/devicepath/BenchCorpus.h"

#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"
#include "devicepath/fromtext/NodeParsers.h"
#include "platform/ServiceTables.h"
#include "tests/corpus/PathCorpus.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

namespace benchdp {

namespace {

// Being noreturn, it lets callers go on using a result after the check without an else branch. It
// ends the process with status 2.
[[noreturn]] void Die(const std::string &What) {
  std::fprintf(stderr, "devicepath bench: %s\n", What.c_str());
  std::exit(2);
}

// Keywords the round-trip corpus has no template for: the generic forms
// and the USB class keywords it does not generate.
const char *const ExtraParseTemplates[] = {
    "Path({h8},{h8},{x:6})",
    "HardwarePath({h8},{x:6})",
    "AcpiPath({h8},{x:6})",
    "Msg({h8},{x:6})",
    "MediaPath({h8},{x:6})",
    "BbsPath({h8},{x:6})",
    "UsbAudio({h16},{h16},{h8},{h8})",
    "UsbCDCControl({h16},{h16},{h8},{h8})",
    "UsbImage({h16},{h16},{h8},{h8})",
    "UsbPrinter({h16},{h16},{h8},{h8})",
    "UsbHub({h16},{h16},{h8},{h8})",
    "UsbCDCData({h16},{h16},{h8},{h8})",
    "UsbSmartCard({h16},{h16},{h8},{h8})",
    "UsbVideo({h16},{h16},{h8},{h8})",
    "UsbDiagnostic({h16},{h16},{h8},{h8})",
    "UsbWireless({h16},{h16},{h8},{h8})",
    "UsbIrdaBridge({h16},{h16},{h8})",
    "UsbTestAndMeasurement({h16},{h16},{h8})",
};

// "UsbHub({h16},{h16},{h8},{h8})" gives "UsbHub"; a text without a parenthesis gives an empty
// keyword.
std::string KeywordOf(const std::string &Text) {
  const std::size_t Open = Text.find('(');
  return Open == std::string::npos ? std::string() : Text.substr(0, Open);
}

} // namespace

// Copies char by char without decoding, so the text is expected to be plain ASCII.
std::u16string Widen(const std::string &Text) {
  return std::u16string(Text.begin(), Text.end());
}

std::string Narrow(const CHAR16 *Text, UINTN Length) {
  std::string Out;
  Out.reserve(Length);
  // Any unit from 0x80 up becomes '?', so the output has exactly Length characters.
  for (UINTN I = 0; I < Length; ++I)
    Out += Text[I] < 0x80 ? static_cast<char>(Text[I]) : '?';
  return Out;
}

Bytes ParseOrDie(const std::string &Text) {
  const std::u16string Wide = Widen(Text);
  PathFromTextResult R = TextToDevicePath(Wide.c_str());
  if (R.Path == nullptr)
    Die("cannot parse " + Text + ": " + PathFromTextFaultText(R.Fault));
  // The bytes are copied out before the pool block is freed, so the caller never holds pool
  // memory.
  Bytes Out(R.Path, R.Path + R.Size);
  gBS->FreePool(R.Path);
  return Out;
}

std::string RenderOrDie(const Bytes &Path, bool AllowShortcuts) {
  PathToTextResult R = DevicePathToText(Path.data(), Path.size(), 0, AllowShortcuts ? 1 : 0);
  // A text that comes back together with a fault is refused as well, not only a null one.
  if (R.Text == nullptr || R.Fault != PathToTextOk)
    Die(std::string("cannot render a path: ") + PathToTextFaultText(R.Fault));
  std::string Out = Narrow(R.Text, R.Length);
  gBS->FreePool(R.Text);
  return Out;
}

std::size_t NodeCount(const Bytes &Path) {
  std::size_t Count = 0;
  // Four bytes are the node header: type, subtype and a 16-bit length. A tail shorter than that
  // ends the count.
  for (std::size_t At = 0; At + 4 <= Path.size();) {
    if (Path[At] == 0x7F && Path[At + 1] == 0xFF)
      break;
    ++Count;
    // The length is little endian and covers the header, so it leads straight to the next node; it
    // must not be zero or the walk would stand still. For 7F 01 04 00 7F FF 04 00 the walk counts
    // one node, moves to offset 4 and stops at the end-of-path node.
    At += Path[At + 2] | (Path[At + 3] << 8);
  }
  return Count;
}

PathSet BootPaths(std::size_t Count, std::uint64_t Seed) {
  PathSet Set;
  Set.Texts = corpus::GenerateBootPaths(Count, Seed);
  for (const std::string &Text : Set.Texts) {
    Set.WideTexts.push_back(Widen(Text));
    Set.Binaries.push_back(ParseOrDie(Text));
    // Proves that the text is in the renderer's own form, so the parse and render cases work on
    // the same paths in both directions.
    if (RenderOrDie(Set.Binaries.back(), false) != Text)
      Die("boot path does not render back: " + Text);
    Set.Nodes += NodeCount(Set.Binaries.back());
  }
  return Set;
}

std::vector<KindSet> RenderKinds(std::size_t PerTemplate, std::uint64_t Seed) {
  // One generator serves all templates in turn, so adding or moving a template changes the samples
  // of those after it.
  std::mt19937_64 Rng(Seed);
  std::vector<KindSet> Kinds;
  std::map<std::string, std::size_t> Index;
  for (const corpus::NodeTemplate &T : corpus::NodeTemplates()) {
    // Index stores positions, not pointers, because Kinds may reallocate as it grows. Several
    // templates of one kind end up in the same set.
    auto [It, Added] = Index.emplace(T.Kind, Kinds.size());
    if (Added) {
      Kinds.emplace_back();
      Kinds.back().Kind = T.Kind;
      // Taken from the first template of the kind and used for all its samples when timed, so
      // templates sharing a kind need the same flag.
      Kinds.back().Shortcut = T.Shortcut;
    }
    KindSet &Set = Kinds[It->second];
    for (std::size_t I = 0; I < PerTemplate; ++I) {
      std::string Text = corpus::Instantiate(T.Template, Rng);
      Bytes Binary = ParseOrDie(Text);
      // The kind cases count every sample as one node, so a template yielding more would distort
      // the time per node.
      if (NodeCount(Binary) != 1)
        Die("template is not one node: " + Text);
      if (RenderOrDie(Binary, T.Shortcut) != Text)
        Die("node does not render back: " + Text);
      // The moves come last, since the checks above still read both values.
      Set.Texts.push_back(std::move(Text));
      Set.Binaries.push_back(std::move(Binary));
    }
  }
  // The end-of-instance node, alone in its path, renders as ",".
  KindSet End;
  End.Kind = "EndInstance";
  End.Texts.assign(PerTemplate, ",");
  // An end-of-instance node followed by the end-of-path node, each four bytes long. All copies are
  // equal, so checking the first is enough.
  End.Binaries.assign(PerTemplate, Bytes{0x7F, 0x01, 4, 0, 0x7F, 0xFF, 4, 0});
  if (RenderOrDie(End.Binaries[0], false) != ",")
    Die("the end-of-instance node does not render as ,");
  Kinds.push_back(std::move(End));
  return Kinds;
}

std::vector<KeywordSet> ParseKeywords(std::size_t PerTemplate, std::uint64_t Seed) {
  std::mt19937_64 Rng(Seed);
  // Collects the templates of both sources under their keyword; a keyword with two templates at 16
  // samples each gets 32 texts.
  std::map<std::string, std::vector<std::string>> Templates;
  for (const corpus::NodeTemplate &T : corpus::NodeTemplates())
    Templates[KeywordOf(T.Template)].push_back(T.Template);
  for (const char *T : ExtraParseTemplates)
    Templates[KeywordOf(T)].push_back(T);

  std::vector<KeywordSet> Sets;
  // The table ends with an entry whose keyword is null. Walking the table rather than the
  // templates is what exposes a keyword without a template.
  for (const NodeFromTextEntry *Entry = NodeFromTextTable; Entry->Keyword != nullptr; ++Entry) {
    KeywordSet Set;
    Set.Keyword = Narrow(Entry->Keyword, std::char_traits<char16_t>::length(Entry->Keyword));
    auto It = Templates.find(Set.Keyword);
    if (It == Templates.end())
      Die("no template for keyword " + Set.Keyword);
    for (const std::string &T : It->second) {
      for (std::size_t I = 0; I < PerTemplate; ++I) {
        std::string Text = corpus::Instantiate(T, Rng);
        std::u16string Wide = Widen(Text);
        // A trial parse, its result freed at once: it makes sure that no timed run measures a
        // failing text.
        PathFromTextResult R = TextToDeviceNode(Wide.c_str());
        if (R.Path == nullptr)
          Die("cannot parse node " + Text + ": " + PathFromTextFaultText(R.Fault));
        gBS->FreePool(R.Path);
        Set.Texts.push_back(std::move(Wide));
      }
    }
    Sets.push_back(std::move(Set));
  }
  return Sets;
}

} // namespace benchdp
