// SPDX-License-Identifier: MIT
// The round-trip oracle (fuzz/targets/RoundTripOracle.h) in survey mode, so
// that a failure is recorded instead of ending the run: it must accept the
// lossy paths fuzzing found it misreading, and still refuse a text that does
// not give the path back.
#include "fuzz/targets/RoundTripOracle.h"
#include "tools/common/HexText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(const char *Hex) {
  std::string Error;
  auto Parsed = tool::ParseHex(Hex, &Error);
  EXPECT_TRUE(Parsed.has_value()) << Error;
  return Parsed.value_or(std::vector<std::uint8_t>{});
}

struct OracleCase {
  const char *Name;
  const char *Path; // hex, the path's bytes (as a fuzz input after its flag byte)
  // The text handed to the oracle; nullptr: the path's own flags-clear text.
  const char16_t *Text;
  const char *Failure; // what the oracle reports; nullptr: nothing
};

void PrintTo(const OracleCase &Case, std::ostream *Out) {
  *Out << Case.Name;
}

const OracleCase OracleCases[] = {
    // Found by fuzz_path_to_text: a file path holding a comma (and bytes after
    // its NUL) splits the instance, and an AcpiEx string holding "(" swallows
    // the next node's text, so the text parses back to as many nodes as the
    // path has, but shifted. Once parsed, the path settles.
    {"CommaAndParenthesisShiftTheNodes",
     "040412000e002c000000000000020000006004060e002c0000004d0000000000020225008004000060000000"
     "ff72fdff7b72f3ff005e0808002800000e5e0008002800000e020225008004ff04000500ffffff0bc8a5bf9a"
     "290030610000047f0400f0be550040600000050008000002000003010800110007fd",
     nullptr, nullptr},
    // The same misreading, small: two file paths holding a comma add two
    // ends of instance, and a Uri holding "(" takes Pci and the next Uri
    // into its text, "x,/y,/Uri(a()/Pci(0x0,0x0)/Uri())": five nodes back
    // for five, Pci's place taken by an end of instance.
    {"TwoCommasAndAParenthesis",
     "04040a0078002c000000 04040a0079002c000000 031806006128 010106000000 0318050029 7fff0400",
     nullptr, nullptr},
    // Found by fuzz_path_to_text and minimized: a file path "/" renders a
    // text that parses to no node, and one holding a comma adds an end of
    // instance, so the generic node between them meets an end of instance.
    {"SlashAndCommaFilePaths", "04040800 2f000000 0a000400 04040a00 2c000009 0000", nullptr,
     nullptr},
    // The same, with a file path holding a carriage return and a comma first.
    {"CarriageReturnCommaFilePath", "04040a00 0d002c000000 043a0400 04040a00 2f0000000000", nullptr,
     nullptr},
    {"LossyNodeInPlace", "04040c007800000041000000 010106000102 7fff0400", nullptr, nullptr},
    {"PlainPath", "02010c00d041030a00000000 010106000102 7fff0400", nullptr, nullptr},
    // Texts that do not give the path back.
    {"AnotherNode", "010106000102 7fff0400", u"Pci(0x2,0x2)", "node parses back different"},
    {"AnotherNumberOfNodes", "010106000102 7fff0400", u"Pci(0x2,0x1)/Pci(0x2,0x1)",
     "text parses back to another number of nodes"},
    {"NoText", "010106000102 7fff0400", u"Pci(0x2", "rendered text does not parse"},
    {"ShiftedBehindAFilePathThatKeepsItsPlace", "040408007800 0000 010106000102 7fff0400",
     u"x/Pci(0x2,0x2)", "node parses back different"},
};

class RoundTripOracle : public testing::TestWithParam<OracleCase> {
protected:
  void SetUp() override {
    setenv("NSG_FUZZ_ORACLE_SURVEY", "1", 1);
    fuzz::LastOracleFailure = nullptr;
  }
};

TEST_P(RoundTripOracle, ReportsExactlyTheBrokenRoundTrips) {
  const OracleCase &Case = GetParam();
  const std::vector<std::uint8_t> Path = Bytes(Case.Path);
  ASSERT_FALSE(Path.empty());
  fuzz::Firmware();
  const PathToTextResult R = DevicePathToText(Path.data(), Path.size(), false, false);
  ASSERT_NE(R.Text, nullptr);
  fuzz::CheckRoundTrip(Path.data(), R.Consumed, Case.Text != nullptr ? Case.Text : R.Text, false);
  gBS->FreePool(R.Text);
  if (Case.Failure == nullptr)
    EXPECT_EQ(fuzz::LastOracleFailure, nullptr) << fuzz::LastOracleFailure;
  else
    EXPECT_STREQ(fuzz::LastOracleFailure, Case.Failure);
}

INSTANTIATE_TEST_SUITE_P(Inputs, RoundTripOracle, testing::ValuesIn(OracleCases),
                         [](const testing::TestParamInfo<OracleCase> &Info) {
                           return std::string(Info.param.Name);
                         });

TEST(RoundTripOracleText, KeepsItsPlace) {
  const struct {
    const char16_t *Text;
    bool Keeps;
  } Rows[] = {
      {u"Pci(0x0,0x1)", true},   {u"\\EFI\\BOOT", true},
      {u"Uri(a(b)c)", true},     {u"", false},
      {u"a,b", false},           {u"EFI/BOOT", false},
      {u"Uri(a(b)", false},      {u"Uri(a)b)", false},
      {u"AcpiEx(a,)(,b)", true},
  };
  for (const auto &Row : Rows)
    EXPECT_EQ(fuzz::KeepsItsPlace(Row.Text), Row.Keeps) << "row " << &Row - Rows;
}

} // namespace
