// SPDX-License-Identifier: MIT
// Allocation-failure sweep over every keyword parser: each parser runs once
// on representative texts to count its allocations, then once more for every
// k with the k-th allocation refused. It must return NULL each time and leave
// no pool block behind; with the refusal one past the count it must build
// the same node again.
#include "devicepath/fromtext/NodeParsers.h"
#include "platform/ServiceTables.h"
#include "tests/corpus/PathCorpus.h"
#include "tests/support/AllocationSweep.h"
#include "tests/support/FirmwareFixture.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Narrow(const CHAR16 *Text) {
  std::string Out;
  for (; *Text != 0; ++Text)
    Out += static_cast<char>(*Text);
  return Out;
}

// The parameter texts of Keyword: the empty text, a few generic ones, and
// every corpus template of the keyword instantiated.
std::vector<std::string> ParameterTexts(const std::string &Keyword) {
  std::vector<std::string> Texts = {"", "1,0102", ",,,,,,,,,"};
  std::mt19937_64 Rng(0x5EE9);
  for (const corpus::NodeTemplate &T : corpus::NodeTemplates()) {
    const std::string Text = corpus::Instantiate(T.Template, Rng);
    const auto Open = Text.find('(');
    if (Open == std::string::npos || Text.substr(0, Open) != Keyword)
      continue;
    Texts.push_back(Text.substr(Open + 1, Text.size() - Open - 2));
  }
  return Texts;
}

struct ParseRun {
  EFI_DEVICE_PATH_PROTOCOL *Node;
  Bytes NodeBytes;
};

ParseRun Parse(NodeParser Parser, const std::string &Text) {
  std::vector<CHAR16> Writable(Text.begin(), Text.end());
  Writable.push_back(0);
  EFI_DEVICE_PATH_PROTOCOL *Node = Parser(Writable.data());
  ParseRun Run = {Node, {}};
  if (Node != nullptr) {
    const auto *B = reinterpret_cast<const std::uint8_t *>(Node);
    Run.NodeBytes.assign(B, B + (B[2] | (B[3] << 8)));
    gBS->FreePool(Node);
  }
  return Run;
}

class ParserAllocationSweep : public FirmwareTestWithParam<UINTN> {};

TEST_P(ParserAllocationSweep, NullAndNoLeakForEveryFailedAllocation) {
  const NodeFromTextEntry &Entry = NodeFromTextTable[GetParam()];
  for (const std::string &Text : ParameterTexts(Narrow(Entry.Keyword))) {
    SCOPED_TRACE("parameters \"" + Text + "\"");
    ParseRun Reference = {};
    const std::size_t Count = SweepAllocations(
        Fw, [&] { Reference = Parse(Entry.Parser, Text); },
        [&] { EXPECT_EQ(Parse(Entry.Parser, Text).Node, nullptr); });
    if (Reference.Node != nullptr) {
      EXPECT_GE(Count, 1u);
    }
    Fw.FailAllocationNumber(Count + 1);
    const ParseRun Again = Parse(Entry.Parser, Text);
    EXPECT_EQ(Again.NodeBytes, Reference.NodeBytes);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKeyword, ParserAllocationSweep,
                         ::testing::Range<UINTN>(0, NodeFromTextEntryCount),
                         [](const ::testing::TestParamInfo<UINTN> &Info) {
                           std::string Name;
                           for (char C : Narrow(NodeFromTextTable[Info.param].Keyword))
                             if (C != '-')
                               Name += C;
                           return Name;
                         });

} // namespace
