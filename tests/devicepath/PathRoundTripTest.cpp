// SPDX-License-Identifier: MIT
// Text to binary to text, and binary to text to binary, over a generated
// corpus of canonical texts that covers every node kind with a renderer.
#include "devicepath/totext/NodeRenderers.h"
#include "tests/corpus/PathCorpus.h"
#include "tests/devicepath/PathTextSupport.h"
#include "tests/support/FirmwareFixture.h"

#include <set>

namespace {

class PathRoundTrip : public FirmwareTest {};

TEST_F(PathRoundTrip, GeneratedPathsSurviveBothDirections) {
  for (const std::string &Text : corpus::GeneratePaths(3000, 20261222)) {
    SCOPED_TRACE(Text);
    BytesOutcome Parsed = ParsePath(Text);
    ASSERT_TRUE(Parsed.Path) << PathFromTextFaultText(Parsed.Fault) << " at "
                             << Parsed.FaultPosition;
    TextOutcome Rendered = RenderPath(*Parsed.Path);
    ASSERT_EQ(Rendered.Fault, PathToTextOk);
    ASSERT_TRUE(Rendered.Text);
    EXPECT_EQ(*Rendered.Text, Text);
    BytesOutcome Again = ParsePath(*Rendered.Text);
    ASSERT_TRUE(Again.Path);
    EXPECT_EQ(*Again.Path, *Parsed.Path);
  }
}

TEST_F(PathRoundTrip, EveryKindWithARendererIsInTheCorpus) {
  // Kinds are told apart by Type and SubType (and, for the shared subtypes,
  // by what they render as), so collect the pairs the corpus produces.
  std::set<std::pair<int, int>> Pairs;
  std::mt19937_64 Rng(7);
  for (const auto &T : corpus::NodeTemplates()) {
    BytesOutcome Parsed = ParsePath(corpus::Instantiate(T.Template, Rng) + ",");
    ASSERT_TRUE(Parsed.Path) << T.Template;
    for (std::size_t At = 0; At + 4 <= Parsed.Path->size();) {
      const Bytes &P = *Parsed.Path;
      Pairs.insert({P[At], P[At + 1]});
      At += P[At + 2] | (P[At + 3] << 8);
    }
  }
  Pairs.erase({0x7F, 0xFF});
  // Every row of the catalogue is reached from text, and every kind the text
  // reaches has a row, so both directions cover the same kinds.
  std::set<std::pair<int, int>> Rows;
  for (UINTN I = 0; I < NodeToTextEntryCount; ++I)
    Rows.insert({NodeToTextTable[I].Type, NodeToTextTable[I].SubType});
  EXPECT_EQ(Pairs, Rows);
}

TEST_F(PathRoundTrip, ShortcutTextsNeedAllowShortcuts) {
  std::mt19937_64 Rng(11);
  for (const auto &T : corpus::NodeTemplates()) {
    if (!T.Shortcut)
      continue;
    std::string Text = corpus::Instantiate(T.Template, Rng);
    SCOPED_TRACE(Text);
    BytesOutcome Parsed = ParsePath(Text);
    ASSERT_TRUE(Parsed.Path);
    TextOutcome With = RenderPath(*Parsed.Path, false, true);
    ASSERT_TRUE(With.Text);
    EXPECT_EQ(*With.Text, Text);
    TextOutcome Without = RenderPath(*Parsed.Path, false, false);
    ASSERT_TRUE(Without.Text);
    EXPECT_EQ(Without.Text->rfind("VenMsg(", 0), 0u) << *Without.Text;
    BytesOutcome Back = ParsePath(*Without.Text);
    ASSERT_TRUE(Back.Path);
    EXPECT_EQ(*Back.Path, *Parsed.Path);
  }
}

TEST_F(PathRoundTrip, BootShapedPaths) {
  for (const std::string &Text : corpus::GenerateBootPaths(500, 99)) {
    SCOPED_TRACE(Text);
    BytesOutcome Parsed = ParsePath(Text);
    ASSERT_TRUE(Parsed.Path);
    TextOutcome Rendered = RenderPath(*Parsed.Path);
    ASSERT_TRUE(Rendered.Text);
    EXPECT_EQ(*Rendered.Text, Text);
  }
}

} // namespace
