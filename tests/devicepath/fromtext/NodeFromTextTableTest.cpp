// SPDX-License-Identifier: MIT
// The keyword table: every keyword held once, spelled exactly, wired to a
// parser that builds the node kind the keyword names.
#include "tests/corpus/PathCorpus.h"
#include "tests/devicepath/fromtext/ParseCase.h"

#include "tests/support/FirmwareFixture.h"

#include <set>
#include <string>

namespace {

// The keywords that no corpus template is written in, with the Type and
// SubType of the node its parser builds from the text given; the generic
// keywords take them from that text. The corpus templates, each with the
// kind it builds, hold the rest of the table's keywords.
struct KeywordRow {
  std::u16string_view Keyword;
  std::uint8_t Type;
  std::uint8_t SubType;
  std::u16string_view Params = u"";
};

const KeywordRow KeywordRows[] = {
    {u"Path", 0x7F, 0x01, u"0x7F,1"}, {u"HardwarePath", 0x01, 0x09, u"9"},
    {u"AcpiPath", 0x02, 0x09, u"9"},  {u"Msg", 0x03, 0x09, u"9"},
    {u"UsbAudio", 0x03, 0x0F},        {u"UsbCDCControl", 0x03, 0x0F},
    {u"UsbImage", 0x03, 0x0F},        {u"UsbPrinter", 0x03, 0x0F},
    {u"UsbHub", 0x03, 0x0F},          {u"UsbCDCData", 0x03, 0x0F},
    {u"UsbSmartCard", 0x03, 0x0F},    {u"UsbVideo", 0x03, 0x0F},
    {u"UsbDiagnostic", 0x03, 0x0F},   {u"UsbWireless", 0x03, 0x0F},
    {u"UsbIrdaBridge", 0x03, 0x0F},   {u"UsbTestAndMeasurement", 0x03, 0x0F},
    {u"MediaPath", 0x04, 0x09, u"9"}, {u"BbsPath", 0x05, 0x09, u"9"},
};

// The keywords of the corpus templates (the text before the "("; a file
// path template has none).
std::set<std::u16string> TemplateKeywords() {
  std::set<std::u16string> Keywords;
  for (const corpus::NodeTemplate &T : corpus::NodeTemplates()) {
    const std::string Text = T.Template;
    const std::size_t Open = Text.find('(');
    if (Open != std::string::npos)
      Keywords.insert(std::u16string(Text.begin(), Text.begin() + Open));
  }
  return Keywords;
}

// Every keyword the table holds: the templates' and the listed ones.
std::set<std::u16string> AllKeywords() {
  std::set<std::u16string> Keywords = TemplateKeywords();
  for (const KeywordRow &Row : KeywordRows)
    Keywords.emplace(Row.Keyword);
  return Keywords;
}

// The table's order is its lookup order only: what matters is that it holds
// exactly these keywords and those of the templates, each once, and ends in
// the terminator.
TEST(NodeFromTextTable, HoldsEveryKeywordOnceThenTheTerminator) {
  const std::set<std::u16string> FromTemplates = TemplateKeywords();
  for (const KeywordRow &Row : KeywordRows)
    EXPECT_EQ(FromTemplates.count(std::u16string(Row.Keyword)), 0u)
        << "keyword also in a corpus template: " << Narrow(Row.Keyword);
  std::set<std::u16string> Held;
  std::size_t Index = 0;
  for (; Index < NodeFromTextEntryCount && NodeFromTextTable[Index].Keyword != nullptr; ++Index) {
    SCOPED_TRACE(Narrow(NodeFromTextTable[Index].Keyword));
    EXPECT_TRUE(Held.emplace(NodeFromTextTable[Index].Keyword).second) << "keyword held twice";
    EXPECT_NE(NodeFromTextTable[Index].Parser, nullptr);
  }
  EXPECT_EQ(Held, AllKeywords());
  ASSERT_EQ(Index, NodeFromTextEntryCount);
  EXPECT_EQ(NodeFromTextTable[Index].Keyword, nullptr);
  EXPECT_EQ(NodeFromTextTable[Index].Parser, nullptr);
}

class KeywordWiring : public FirmwareTest {};

// Keywords that begin other keywords (Pci, PciRoot; Fv, FvFile; ...) each
// reach their own parser.
TEST_F(KeywordWiring, EachKeywordBuildsItsKind) {
  std::set<std::u16string_view> Seen;
  for (const KeywordRow &Row : KeywordRows) {
    SCOPED_TRACE(Narrow(Row.Keyword));
    EXPECT_TRUE(Seen.insert(Row.Keyword).second) << "keyword listed twice";
    NodeParser Parser = FindParser(Row.Keyword);
    ASSERT_NE(Parser, nullptr) << "keyword not in the table";
    ParseOutcome Outcome = RunParser(Parser, Row.Params);
    ASSERT_TRUE(Outcome.Node.has_value());
    EXPECT_EQ((*Outcome.Node)[0], Row.Type);
    EXPECT_EQ((*Outcome.Node)[1], Row.SubType);
  }
}

// The same for the keyword of every corpus template, on one of its texts.
TEST_F(KeywordWiring, EachTemplateBuildsItsKind) {
  std::mt19937_64 Rng(1);
  for (const corpus::NodeTemplate &T : corpus::NodeTemplates()) {
    const std::string Text = corpus::Instantiate(T.Template, Rng);
    SCOPED_TRACE(Text);
    const std::size_t Open = Text.find('(');
    if (Open == std::string::npos)
      continue; // a file path: no keyword
    ASSERT_EQ(Text.back(), ')');
    const std::u16string Keyword(Text.begin(), Text.begin() + Open);
    const std::u16string Params(Text.begin() + Open + 1, Text.end() - 1);
    NodeParser Parser = FindParser(Keyword);
    ASSERT_NE(Parser, nullptr) << "keyword not in the table";
    ParseOutcome Outcome = RunParser(Parser, Params);
    ASSERT_TRUE(Outcome.Node.has_value());
    EXPECT_EQ((*Outcome.Node)[0], T.Type);
    EXPECT_EQ((*Outcome.Node)[1], T.SubType);
  }
}

// The lookup the walker uses finds every keyword by its whole text, and
// nothing for a part of one, a longer word, another case or a text that does
// not start with a letter.
TEST(NodeFromTextTable, LookupFindsWholeKeywordsOnly) {
  for (const std::u16string &Keyword : AllKeywords()) {
    SCOPED_TRACE(Narrow(Keyword));
    const NodeFromTextEntry *Entry = FindNodeKeyword(Keyword.data(), Keyword.size());
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(std::u16string_view(Entry->Keyword), Keyword);
    EXPECT_EQ(Entry->Parser, FindParser(Keyword));
  }
  for (std::u16string_view Other :
       {u"",         u"P",    u"Pc",   u"PciR", u"Pcie", u"FvFil", u"UsbC",  u"Usb",
        u"PciRoot2", u"HDD",  u"pci",  u"PCI",  u"emmc", u"WiFi",  u"Wi-fi", u"iscsi",
        u"Bbs",      u"1Pci", u"@Pci", u"{",    u"~",    u"\u00e9"}) {
    SCOPED_TRACE(Narrow(Other));
    EXPECT_EQ(FindNodeKeyword(Other.data(), Other.size()), nullptr);
  }
}

TEST(NodeFromTextTable, KeywordsAreCaseSensitive) {
  for (std::u16string_view Other : {u"pci", u"PCI", u"emmc", u"WiFi", u"Wi-fi", u"iscsi", u"Bbs"})
    EXPECT_EQ(FindParser(Other), nullptr);
}

} // namespace
