// SPDX-License-Identifier: MIT
// Parameter splitting, number reading, node allocation and the generic
// keywords.
#include "tests/devicepath/fromtext/ParseCase.h"

#include "base/NumericText.h"
#include "tests/support/FirmwareFixture.h"

#include <string>

namespace {

// --- NextParam -------------------------------------------------------------

struct SplitCase {
  const char *Name;
  std::u16string_view Text;
  std::vector<std::u16string> Params; // then the empty string, forever
};

// The empty piece after a last comma is not listed, because it cannot be told from the empty
// strings that follow exhaustion: "x," lists only "x", while a lone comma lists the empty piece
// before it. Quotation marks and parentheses do not protect a comma, so each quoted or bracketed
// pair comes back as two pieces that keep their marks.
const SplitCase SplitCases[] = {
    {"empty text", u"", {}},
    {"lone comma", u",", {u""}},
    {"empty middle", u"a,,b", {u"a", u"", u"b"}},
    {"leading comma", u",x", {u"", u"x"}},
    {"trailing comma", u"x,", {u"x"}},
    {"spaces kept, no quoting or nesting",
     u" a b ,\"c,d\",(e,f)",
     {u" a b ", u"\"c", u"d\"", u"(e", u"f)"}},
};

// One cursor is carried through the whole text, so a wrong advance in one call spoils the next
// piece. Each result is read as a zero-terminated string and must therefore end where its comma
// stood.
TEST(NextParam, SplitsAtEveryCommaThenYieldsEmpty) {
  for (const SplitCase &Case : SplitCases) {
    SCOPED_TRACE(Case.Name);
    ExactText Text(Case.Text);
    CHAR16 *Cursor = Text.At(0);
    for (const std::u16string &Expected : Case.Params) {
      const CHAR16 *Param = NextParam(&Cursor);
      ASSERT_NE(Param, nullptr);
      EXPECT_EQ(std::u16string(Param), Expected);
    }
    // Exhausted: the cursor rests on the terminator.
    for (int Again = 0; Again < 3; ++Again) {
      // Keyword parsers ask for a fixed set of parameters even when the text is shorter, so calls
      // past the end must keep giving a readable empty string and must not move the cursor beyond
      // the terminator.
      const CHAR16 *Param = NextParam(&Cursor);
      ASSERT_NE(Param, nullptr);
      EXPECT_EQ(*Param, 0);
      EXPECT_EQ(Cursor, Text.At(Text.Size()));
    }
  }
}

// Pointers are compared, not contents: the empty result has to be the text's own terminator, not
// some other empty string.
TEST(NextParam, EmptyTextLeavesCursorInPlace) {
  ExactText Text(u"");
  CHAR16 *Cursor = Text.At(0);
  EXPECT_EQ(NextParam(&Cursor), Text.At(0));
  EXPECT_EQ(Cursor, Text.At(0));
}

// --- TextToUintn and TextToUint64 ------------------------------------------

struct NumberCase {
  const char *Name;
  std::u16string_view Text;
  UINT64 Value;
};

// Leading spaces and zeros are passed over before looking for an x, and the x counts only after a
// zero: "00x10" is 16, but "x10" is 0. A tab stops that search yet is skipped by the decimal
// reader, so a tab before "0x10" reads the 0 and stops at x. Values past 64 bits saturate to all
// ones.
const NumberCase NumberCases[] = {
    {"empty", u"", 0},
    {"spaces before 0x", u"  0x1f", 31},
    {"upper-case X", u"0X1F", 31},
    {"decimal leading zeros", u"010", 10},
    {"zeros before x", u"00x10", 16},
    {"stops at non-digit", u"12ab", 12},
    {"bare 0x", u"0x", 0},
    {"x without zero", u"x10", 0},
    {"tab before 0x is decimal", u"\t0x10", 0},
    {"tab before decimal skipped", u"\t 42", 42},
    {"space after zero is decimal", u"0 x10", 0},
    {"largest decimal", u"18446744073709551615", 0xFFFFFFFFFFFFFFFF},
    {"decimal overflow", u"18446744073709551616", 0xFFFFFFFFFFFFFFFF},
    {"largest hex", u"0xFFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFF},
    {"hex overflow", u"0x10000000000000000", 0xFFFFFFFFFFFFFFFF},
    {"no digits", u"abc", 0},
    {"minus is no digit", u"-1", 0},
};

TEST(TextToUintn, ReadsByTheBaseDecision) {
  for (const NumberCase &Case : NumberCases) {
    SCOPED_TRACE(Case.Name);
    ExactText Text(Case.Text);
    EXPECT_EQ(TextToUintn(Text.Get()), Case.Value);
    // The pattern is no expected value of the table, so a call that leaves the output unwritten
    // fails even where the result should be 0.
    UINT64 Value = 0x5A5A5A5A5A5A5A5A;
    TextToUint64(Text.Get(), &Value);
    EXPECT_EQ(Value, Case.Value);
  }
}

TEST(TextToUintn, TextLongerThanTheLimitGivesZero) {
  // Decimal and hexadecimal texts of StringLengthLimit characters are read;
  // one character more and the converters refuse them, giving 0.
  struct LongCase {
    const char *Name;
    std::size_t Length;
    CHAR16 Fill;
    CHAR16 Last;
    bool Hex;
    UINT64 Value;
  };
  // The last digit is the only nonzero one, so 7 or 15 proves that the text was read to its end,
  // and 0 that it was refused.
  const LongCase Cases[] = {
      {"decimal at limit", StringLengthLimit, u'0', u'7', false, 7},
      {"decimal past limit", StringLengthLimit + 1, u'0', u'7', false, 0},
      {"hex at limit", StringLengthLimit, u'0', u'F', true, 15},
      {"hex past limit", StringLengthLimit + 1, u'0', u'F', true, 0},
  };
  for (const LongCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ExactText Text(Case.Length, Case.Fill, Case.Last);
    // Overwriting the second character keeps the length, so the 0x prefix counts towards the
    // limit.
    if (Case.Hex)
      Text.At(0)[1] = u'x'; // "0x000...0F"
    EXPECT_EQ(TextToUintn(Text.Get()), Case.Value);
    UINT64 Value = 0x5A5A5A5A5A5A5A5A;
    TextToUint64(Text.Get(), &Value);
    EXPECT_EQ(Value, Case.Value);
  }
}

// --- CreateNode ------------------------------------------------------------

class CreateNodeTest : public FirmwareTest {};

TEST_F(CreateNodeTest, ZeroFilledWithHeader) {
  // 4 is a bare header, 5 the smallest node with data, and 0xFFFF the largest length the 16-bit
  // field can hold.
  for (UINT16 Length : {4, 5, 42, 0xFFFF}) {
    SCOPED_TRACE(Length);
    EFI_DEVICE_PATH_PROTOCOL *Node = CreateNode(0x7F, 0xFF, Length);
    ASSERT_NE(Node, nullptr);
    // This must stop the test on a mismatch, since the loop below reads Length bytes from the
    // block.
    ASSERT_EQ(Fw.BlockSize(Node), Length);
    const UINT8 *Raw = reinterpret_cast<const UINT8 *>(Node);
    EXPECT_EQ(Raw[0], 0x7F);
    EXPECT_EQ(Raw[1], 0xFF);
    // The length is stored low byte first and includes the header: 42 gives 0x2A, 0x00.
    EXPECT_EQ(Raw[2], static_cast<UINT8>(Length));
    EXPECT_EQ(Raw[3], static_cast<UINT8>(Length >> 8));
    // Counting the nonzero bytes gives one check per node instead of up to 65531.
    std::size_t NonZero = 0;
    for (std::size_t I = 4; I < Length; ++I)
      NonZero += Raw[I] != 0;
    EXPECT_EQ(NonZero, 0u);
    gBS->FreePool(Node);
  }
}

// Both counters staying at 0 shows that a length under 4 is turned down before the pool is asked,
// not by a failed allocation.
TEST_F(CreateNodeTest, BelowHeaderSizeAllocatesNothing) {
  for (UINT16 Length : {0, 1, 3}) {
    EXPECT_EQ(CreateNode(0x01, 0x01, Length), nullptr);
  }
  EXPECT_EQ(Fw.Pool().Allocations, 0u);
  EXPECT_EQ(Fw.Pool().FailedAllocations, 0u);
}

TEST_F(CreateNodeTest, FailedAllocationGivesNull) {
  // Length 6 passes the size check, so the null result can only come from the refused allocation,
  // which the counter confirms.
  Fw.FailAllocationNumber(1);
  EXPECT_EQ(CreateNode(0x01, 0x01, 6), nullptr);
  EXPECT_EQ(Fw.Pool().FailedAllocations, 1u);
}

// --- Generic keywords ------------------------------------------------------

const ParseCase GenericCases[] = {
    {"HardwarePath data", u"HardwarePath", u"1,0102", ExpectedNode(0x01, 0x01, 6).Raw(4, {1, 2})},
    {"HardwarePath odd digit dropped", u"HardwarePath", u"1,012",
     ExpectedNode(0x01, 0x01, 5).U8(4, 1)},
    {"HardwarePath bad digits stay zero", u"HardwarePath", u"1,01zz", ExpectedNode(0x01, 0x01, 6)},
    {"HardwarePath surplus ignored", u"HardwarePath", u"1,0102,FF",
     ExpectedNode(0x01, 0x01, 6).Raw(4, {1, 2})},
    {"HardwarePath nothing", u"HardwarePath", u"", ExpectedNode(0x01, 0x00, 4)},
    {"Path type only", u"Path", u"3", ExpectedNode(0x03, 0x00, 4)},
    {"Path end node", u"Path", u"0x7F,0xFF", ExpectedNode(0x7F, 0xFF, 4)},
    {"Path subtype low 8 bits", u"Path", u"1,0x101,AB", ExpectedNode(0x01, 0x01, 5).U8(4, 0xAB)},
    {"Path type low 8 bits", u"Path", u"0x204,2,aBcD",
     ExpectedNode(0x04, 0x02, 6).Raw(4, {0xAB, 0xCD})},
    {"AcpiPath", u"AcpiPath", u"5,FF", ExpectedNode(0x02, 0x05, 5).U8(4, 0xFF)},
    {"Msg empty data", u"Msg", u"0x20,", ExpectedNode(0x03, 0x20, 4)},
    {"MediaPath", u"MediaPath", u"4,00112233",
     ExpectedNode(0x04, 0x04, 8).Raw(4, {0x00, 0x11, 0x22, 0x33})},
    {"BbsPath", u"BbsPath", u"1,7F", ExpectedNode(0x05, 0x01, 5).U8(4, 0x7F)},
    {"BbsPath end-instance subtype", u"BbsPath", u"0xFF,", ExpectedNode(0x05, 0xFF, 4)},
};

// Path reads type, subtype and data from the text; the other keywords fix the type and read the
// rest. Data takes two hexadecimal digits a byte: "1,012" gives length 4 + 1 and drops the last
// digit, while "01zz" still gets two bytes, both zero.
class GenericParser : public FirmwareTestWithParam<ParseCase> {};
TEST_P(GenericParser, BuildsExactNode) {
  CheckParseCase(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Keywords, GenericParser, ::testing::ValuesIn(GenericCases),
                         [](const ::testing::TestParamInfo<ParseCase> &Info) {
                           // GoogleTest needs these names to be unique within the suite and free
                           // of spaces, so two cases must not share a name.
                           return CaseName(Info.param.Name);
                         });

} // namespace
