// SPDX-License-Identifier: MIT
// The shared tool module on its own: the codec's refusals, hex and GUID
// text, and atomic file output.
#include "tests/tools/ToolFixture.h"
#include "tools/common/FileOutput.h"
#include "tools/common/GuidText.h"
#include "tools/common/TextCodec.h"

namespace tooltest {
namespace {

struct Utf8Case {
  const char *Name;
  std::string Utf8;
  std::optional<std::u16string> Ucs2; // nothing: refused
};

const Utf8Case Utf8Cases[] = {
    {"Ascii", "SecureBoot", u"SecureBoot"},
    {"TwoBytes", "Caf\xC3\xA9", u"Caf\u00E9"},
    {"ThreeBytes", "\xE2\x82\xAC", u"\u20AC"},
    {"LastOfThePlane", "\xEF\xBF\xBF", u"\uFFFF"},
    {"OverlongTwoByteS",
     "\xC1\x93"
     "ecureBoot",
     std::nullopt},
    {"OverlongC0", "\xC0\x80", std::nullopt},
    {"OverlongThreeByte", "\xE0\x81\x81", std::nullopt},
    {"OverlongFourByte", "\xF0\x80\x80\x41", std::nullopt},
    {"EncodedHighSurrogate", "\xED\xA0\x80", std::nullopt},
    {"EncodedLowSurrogate", "\xED\xBF\xBF", std::nullopt},
    {"OutsideThePlane", "\xF0\x9F\x98\x80", std::nullopt},
    {"PastU10FFFF", "\xF4\x90\x80\x80", std::nullopt},
    {"LoneContinuation", "a\x80", std::nullopt},
    {"Truncated", "a\xE2\x82", std::nullopt},
    {"ContinuationMissing",
     "\xC3"
     "A",
     std::nullopt},
    {"ByteFF", "\xFF", std::nullopt},
    {"Nul", std::string("a\0b", 3), std::nullopt},
};

class Utf8ToUcs2Cases : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUcs2Cases, StrictDecode) {
  std::string Error;
  const auto Got = tool::Utf8ToUcs2(GetParam().Utf8, &Error);
  EXPECT_EQ(Got, GetParam().Ucs2) << Error;
  if (!GetParam().Ucs2) {
    EXPECT_NE(Error.find("at byte"), std::string::npos) << Error;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToUcs2Cases, testing::ValuesIn(Utf8Cases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST(Ucs2ToUtf8, PairsJoinedLoneSurrogatesReplaced) {
  const struct {
    std::u16string Ucs2;
    std::string Utf8;
  } Cases[] = {
      {u"Caf\u00E9", "Caf\xC3\xA9"},
      {std::u16string{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {std::u16string{u'a', 0xD83D}, "a\xEF\xBF\xBD"},
      {std::u16string{0xDE00, u'b'}, "\xEF\xBF\xBD"
                                     "b"},
      {std::u16string{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(tool::Ucs2ToUtf8(C.Ucs2), C.Utf8);
}

TEST(EscapeControls, ControlsOnly) {
  EXPECT_EQ(tool::EscapeControls("a\x1B[1m\tb\nc\x7F"), "a\\x1B[1m\\x09b\\x0Ac\\x7F");
  EXPECT_EQ(tool::EscapeControls("\xC2\x9B"
                                 "31m"),
            "\\x9B31m"); // C1 CSI
  EXPECT_EQ(tool::EscapeControls("\\EFI\\Caf\xC3\xA9 \xC2\xA0"), "\\EFI\\Caf\xC3\xA9 \xC2\xA0");
}

TEST(HexText, WhiteSpaceAnywhereAndRefusals) {
  const struct {
    const char *Text;
    std::optional<Bytes> Want;
    const char *Error;
  } Cases[] = {
      {"00aBFf", Bytes{0x00, 0xAB, 0xFF}, ""},
      {"01 00", Bytes{0x01, 0x00}, ""},
      {" 0\n1\t0 0\r\n", Bytes{0x01, 0x00}, ""},
      {"", Bytes{}, ""},
      {"1", std::nullopt, "odd number of hex digits"},
      {"0x01", std::nullopt, "not a hex digit at character 2"},
      {"01,02", std::nullopt, "not a hex digit at character 3"},
  };
  for (const auto &C : Cases) {
    std::string Error;
    EXPECT_EQ(tool::ParseHex(C.Text, &Error), C.Want) << C.Text;
    EXPECT_EQ(Error, C.Error) << C.Text;
  }
  EXPECT_EQ(tool::ToHex(Bytes{0x00, 0xAB, 0x0F}), "00AB0F");
}

TEST(GuidText, ExactFormOnly) {
  const auto G = tool::ParseGuid("8be4df61-93ca-11d2-aa0d-00e098032b8c");
  ASSERT_TRUE(G);
  EXPECT_TRUE(GuidEquals(*G, EfiGlobalVariableGuid));
  EXPECT_EQ(tool::GuidText(*G), "8BE4DF61-93CA-11D2-AA0D-00E098032B8C");
  for (const char *Bad :
       {"8be4df61-93ca-11d2-aa0d-00e098032b8", "8be4df61-93ca-11d2-aa0d-00e098032b8c0",
        "{8be4df61-93ca-11d2-aa0d-00e098032b8c}", "8be4df61+93ca-11d2-aa0d-00e098032b8c",
        "8be4df6x-93ca-11d2-aa0d-00e098032b8c", "8be4df61-93ca-11d2-aa0d-00e098032b\xC3\xA9"})
    EXPECT_FALSE(tool::ParseGuid(Bad)) << Bad;
}

class AtomicWrite : public ScratchDirectory {};

TEST_F(AtomicWrite, ReplacesWholeAndKeepsTheMode) {
  const fs::path Out = Dir / "out";
  std::ofstream(Out) << "old content";
  fs::permissions(Out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const Bytes New{1, 2, 3};
  std::string Error;
  ASSERT_TRUE(tool::WriteFileAtomically(Out.string(), New.data(), New.size(), &Error)) << Error;
  EXPECT_EQ(toolrun::Slurp(Out.string()), std::string("\x01\x02\x03"));
  EXPECT_EQ(fs::status(Out).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);
}

TEST_F(AtomicWrite, ThroughASymbolicLinkTheTargetIsReplaced) {
  std::ofstream(Dir / "target") << "old";
  fs::create_symlink("target", Dir / "link");
  const Bytes New{'n', 'e', 'w'};
  std::string Error;
  ASSERT_TRUE(tool::WriteFileAtomically((Dir / "link").string(), New.data(), New.size(), &Error));
  EXPECT_TRUE(fs::is_symlink(Dir / "link"));
  EXPECT_EQ(toolrun::Slurp((Dir / "target").string()), "new");
}

TEST_F(AtomicWrite, FifoWithoutAReaderIsRefusedNotWaitedOn) {
  ASSERT_EQ(::mkfifo((Dir / "fifo").c_str(), 0600), 0);
  const Bytes New{1};
  std::string Error;
  EXPECT_FALSE(tool::WriteFileAtomically((Dir / "fifo").string(), New.data(), 1, &Error));
  EXPECT_NE(Error.find("a FIFO with no reader"), std::string::npos) << Error;
}

} // namespace
} // namespace tooltest
