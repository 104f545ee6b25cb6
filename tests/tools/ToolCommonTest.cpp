// SPDX-License-Identifier: MIT
// The shared tool module on its own: the codec's refusals, hex and GUID
// text, and atomic file output.
#include "tests/tools/ToolFixture.h"
#include "tools/common/FileOutput.h"
#include "tools/common/GuidText.h"
#include "tools/common/JsonText.h"
#include "tools/common/TextCodec.h"

#include <csignal>
#include <set>
#include <sys/wait.h>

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

// Each row: the text, how a terminal line shows it, and how JSON text
// (already escaped below U+0020 by the JSON writer) carries it.
TEST(EscapeControls, TerminalAndJsonForms) {
  const struct {
    std::string Text, Terminal, Json;
  } Cases[] = {
      {"a\x1B[1m\tb\nc\x7F", "a\\x1B[1m\\x09b\\x0Ac\\x7F", "a\x1B[1m\tb\nc\\u007f"},
      {"\xC2\x9B"
       "31m",
       "\\x9B31m", "\\u009b31m"}, // C1 CSI
      {"\xE2\x80\xAE"
       "exe.txt",
       "\\u{202E}exe.txt", "\\u202eexe.txt"}, // right-to-left override
      {"\xE2\x80\xAA\xE2\x80\xAD\xE2\x81\xA6\xE2\x81\xA9", "\\u{202A}\\u{202D}\\u{2066}\\u{2069}",
       "\\u202a\\u202d\\u2066\\u2069"}, // the ends of both ranges
      {"\xEF\xBB\xBF"
       "boot",
       "\\u{FEFF}boot", "\\ufeffboot"},
      // Kept: the neighbours of each range, Latin-1 and a non-breaking space.
      {"\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xEF\xBB\xBE\xC2\xA0\xC3\xA9 ~",
       "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xEF\xBB\xBE\xC2\xA0\xC3\xA9 ~",
       "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xEF\xBB\xBE\xC2\xA0\xC3\xA9 ~"},
      {"\\EFI\\x", "\\EFI\\x", "\\EFI\\x"},
      // Bytes that are not UTF-8 (a truncated override, a stray C1 byte).
      {"\xE2\x80"
       "a\x9B",
       "\\xE2\\x80a\\x9B", "\\ufffd\\ufffda\\ufffd"},
  };
  for (const auto &C : Cases) {
    EXPECT_EQ(tool::EscapeControls(C.Text), C.Terminal) << C.Text;
    EXPECT_EQ(tool::EscapeControls(C.Text, tool::EscapeStyle::Json), C.Json) << C.Text;
  }
}

// JSON text keeps every string as it was and holds no raw character that a
// terminal acts on.
TEST(JsonText, TerminalActingCharactersAreJsonEscapes) {
  const std::string Value = "\xE2\x80\xAE\x1B[2J\n\xEF\xBB\xBF\xC2\x9B\x7F";
  const std::string Text = tool::JsonText(nlohmann::json{{"description", Value}});
  EXPECT_EQ(Text, "{\n  \"description\": \"\\u202e\\u001b[2J\\n\\ufeff\\u009b\\u007f\"\n}\n");
  EXPECT_EQ(nlohmann::json::parse(Text).at("description"), Value);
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

std::set<std::string> Names(const fs::path &Dir) {
  std::set<std::string> All;
  for (const auto &E : fs::directory_iterator(Dir))
    All.insert(E.path().filename().string());
  return All;
}

// A temporary that a killed run left (its process is gone) goes with the
// next write to the same path; one of a run still going, and every other
// file, stays.
TEST_F(AtomicWrite, TheNextWriteRemovesWhatAKilledRunLeft) {
  const pid_t Gone = ::fork();
  if (Gone == 0)
    ::_exit(0);
  ASSERT_GT(Gone, 0);
  ::waitpid(Gone, nullptr, 0);
  const std::string Mark = tool::PartialMark;
  const std::string Stale = ".out" + Mark + std::to_string(Gone) + "-0";
  const std::string Live = ".out" + Mark + std::to_string(::getpid()) + "-aB3xYz";
  const std::string Other = ".other" + Mark + std::to_string(Gone) + "-0";
  for (const std::string &Name : {Stale, Live, Other, std::string(".out.partial-x-0")})
    std::ofstream(Dir / Name) << "part";
  const Bytes New{1, 2};
  std::string Error;
  ASSERT_TRUE(tool::WriteFileAtomically((Dir / "out").string(), New.data(), New.size(), &Error))
      << Error;
  EXPECT_EQ(Names(Dir), (std::set<std::string>{"out", Live, Other, ".out.partial-x-0"}));
}

// devpath killed at each use of each system call of its --out write: the
// file holds its old bytes or its new ones, no other name is left but a
// recognisable temporary, and the next run leaves the new file alone in the
// directory.
TEST_F(AtomicWrite, KilledAtEachStepOfTheWrite) {
  const char *Strace = "/usr/bin/strace";
  if (::access(Strace, X_OK) != 0) {
    const char *Ci = std::getenv("CI");
    if (Ci != nullptr && std::string(Ci) == "true")
      FAIL() << Strace << " is missing (CI installs the strace package)";
    GTEST_SKIP() << Strace << " is not installed";
  }
  const std::vector<std::string> Make = {
      NSG_DEVPATH, "make-load-option", "--description", "new",
      "--path",    "PciRoot(0x0)",     "--out",         (Dir / "out").string()};
  const toolrun::Run Reference = toolrun::RunProgram(NSG_DEVPATH, {Make.begin() + 1, Make.end()});
  ASSERT_EQ(Reference.Exit, 0) << Reference.Err;
  const std::string New = toolrun::Slurp((Dir / "out").string());
  // strace with Options running Make; the leak checker of a sanitizer
  // build does not run under a tracer.
  const auto UnderStrace = [&](std::vector<std::string> Options) {
    Options.insert(Options.begin(), {"-f", "-E", "ASAN_OPTIONS=detect_leaks=0"});
    Options.insert(Options.end(), Make.begin(), Make.end());
    return toolrun::RunProgram(Strace, Options);
  };
  // The rename is followed by the directory's flush.
  const std::string Log = (Dir / "trace").string();
  ASSERT_EQ(UnderStrace({"-qq", "-o", Log, "-e", "trace=rename,fsync"}).Exit, 0);
  const std::string Calls = toolrun::Slurp(Log);
  fs::remove(Log);
  ASSERT_NE(Calls.find("rename("), std::string::npos) << Calls;
  EXPECT_NE(Calls.find("fsync(", Calls.find("rename(")), std::string::npos) << Calls;

  // Each use of each call the write makes, counted in a traced run first.
  for (const char *Call : {"openat", "write", "fchmod", "fsync", "linkat", "rename"}) {
    ASSERT_EQ(UnderStrace({"-qq", "-o", Log, "-e", std::string("trace=") + Call}).Exit, 0);
    const std::string Traced = toolrun::Slurp(Log);
    fs::remove(Log);
    const auto Uses = std::count(Traced.begin(), Traced.end(), '\n');
    for (long When = 1; When <= Uses; ++When) {
      SCOPED_TRACE(std::string(Call) + " #" + std::to_string(When));
      std::ofstream(Dir / "out", std::ios::trunc) << "old";
      const toolrun::Run Killed = UnderStrace(
          {"-o", "/dev/null", "-e",
           std::string("inject=") + Call + ":signal=SIGKILL:when=" + std::to_string(When)});
      EXPECT_EQ(Killed.Exit, 128 + SIGKILL) << Killed.Err;
      const std::string Now = toolrun::Slurp((Dir / "out").string());
      EXPECT_TRUE(Now == "old" || Now == New) << Now;
      for (const std::string &Name : Names(Dir))
        EXPECT_TRUE(Name == "out" || Name.rfind(".out" + std::string(tool::PartialMark), 0) == 0)
            << Name;
      const toolrun::Run Again = toolrun::RunProgram(NSG_DEVPATH, {Make.begin() + 1, Make.end()});
      ASSERT_EQ(Again.Exit, 0) << Again.Err;
      EXPECT_EQ(Names(Dir), std::set<std::string>{"out"});
      EXPECT_EQ(toolrun::Slurp((Dir / "out").string()), New);
    }
  }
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
