// SPDX-License-Identifier: MIT
// The devpath command line: conversions both ways, exit statuses, and
// load-option and boot-entry decoding over efivarfs-style fixtures that the
// test writes itself.
#include "tests/support/TerminalSafe.h"
#include "tests/support/ToolProcess.h"
#include "tools/common/HexText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the devpath program as a child process and checks its exit status, standard output and
// standard error. Devpath() runs one command line through bash and returns the three results as a
// ToolRun, which the tests compare with fixed texts. Input comes from the tool itself (PathBytes
// turns path text into bytes) and from LoadOption, which lays out a load option by hand so that
// its fields can also be made wrong. Tests that need variable files use EfivarfsFixture, whose
// directory exists for the length of one test. Refused command lines sit in a table that one
// parameterised test walks through.
struct ToolRun {
  int Status;
  std::string Out;
  std::string Err;
};

// Runs devpath with Args (already quoted for bash), Input on standard input.
ToolRun Devpath(const std::string &Args, const std::string &Input = "") {
  // The process id keeps test processes running at once apart. The prefix must stay different from
  // the fixture's "efivarfs-", because this directory is deleted after each run while the
  // fixture's files are still needed.
  fs::path Dir = fs::temp_directory_path() / ("devpath-test-" + std::to_string(::getpid()));
  fs::create_directories(Dir);
  // The unnamed stream is destroyed at the end of this statement, so Input is flushed and closed
  // before the child opens the file.
  std::ofstream(Dir / "in") << Input;
  toolrun::Io With;
  With.Stdin = (Dir / "in").string();
  // Bash rather than a plain sh, because some cases use $'\xC1' quoting to pass raw bytes. Args is
  // pasted into the command unescaped, so a caller must quote spaces, backslashes and parentheses
  // itself.
  const toolrun::Run R =
      toolrun::RunProgram("/bin/bash", {"-c", std::string(NSG_DEVPATH) + " " + Args}, With);
  fs::remove_all(Dir);
  return {R.Exit, R.Out, R.Err};
}

// A function that returns a value cannot use ASSERT_*, so bad hex records a failure and yields an
// empty vector. The caller goes on with that unless it checks, as ConvertsBothWays does.
std::vector<std::uint8_t> Hex(const std::string &Text) {
  std::string Error;
  auto Bytes = tool::ParseHex(Text, &Error);
  EXPECT_TRUE(Bytes) << Error;
  return Bytes.value_or(std::vector<std::uint8_t>{});
}

// Compared with the tool's output character for character, so it has to stay in the spelling the
// tool prints: upper-case hex digits, 0x prefixes and no omitted arguments.
const std::string BootPathText =
    "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)/"
    "HD(1,GPT,3F2504E0-4F89-11D3-9A0C-0305E82C3301,0x800,0x100000)/\\EFI\\debian\\shimx64.efi";

// Text goes between single quotes, which keeps its backslashes from bash but means it must not
// contain a single quote. Only the first output line is decoded.
std::vector<std::uint8_t> PathBytes(const std::string &Text) {
  ToolRun R = Devpath("from-text '" + Text + "'");
  EXPECT_EQ(R.Status, 0) << R.Err;
  return Hex(R.Out.substr(0, R.Out.find('\n')));
}

// Lays out attributes (4 bytes), path list length (2 bytes), description in UTF-16 with a NUL,
// path, then optional data, the integers low byte first. PathLengthDelta changes only the stored
// length, not the bytes written: with 1 and no optional data, the length claims one byte more than
// the option holds.
std::vector<std::uint8_t> LoadOption(std::uint32_t Attributes, const std::u16string &Description,
                                     const std::vector<std::uint8_t> &Path,
                                     const std::vector<std::uint8_t> &Optional,
                                     int PathLengthDelta = 0) {
  std::vector<std::uint8_t> Out;
  for (int I = 0; I < 4; ++I)
    Out.push_back(static_cast<std::uint8_t>(Attributes >> (8 * I)));
  std::size_t PathLength = Path.size() + PathLengthDelta;
  Out.push_back(static_cast<std::uint8_t>(PathLength));
  Out.push_back(static_cast<std::uint8_t>(PathLength >> 8));
  // The appended NUL is part of the format: it is what ends the description, so an empty one still
  // takes two bytes.
  for (char16_t C : Description + u'\0') {
    Out.push_back(static_cast<std::uint8_t>(C));
    Out.push_back(static_cast<std::uint8_t>(C >> 8));
  }
  Out.insert(Out.end(), Path.begin(), Path.end());
  Out.insert(Out.end(), Optional.begin(), Optional.end());
  return Out;
}

// With Efivarfs set, the data follows a 4-byte attribute word, as in a file on efivarfs. That
// prefix contains zero bytes, so it is written with an explicit count; streaming it as a C string
// would stop after the first byte.
void WriteFile(const fs::path &P, const std::vector<std::uint8_t> &Bytes, bool Efivarfs) {
  std::ofstream Out(P, std::ios::binary);
  if (Efivarfs)
    Out.write("\x07\x00\x00\x00", 4);
  Out.write(reinterpret_cast<const char *>(Bytes.data()),
            static_cast<std::streamsize>(Bytes.size()));
}

class EfivarfsFixture : public testing::Test {
protected:
  fs::path Dir = fs::temp_directory_path() / ("efivarfs-" + std::to_string(::getpid()));
  // The leading hyphen is part of the value, so Name + Guid gives the efivarfs file name, such as
  // Boot0001-8be4df61-...
  const std::string Guid = "-8be4df61-93ca-11d2-aa0d-00e098032b8c";
  void SetUp() override { fs::create_directories(Dir); }
  void TearDown() override { fs::remove_all(Dir); }
  void Var(const std::string &Name, const std::vector<std::uint8_t> &Data) {
    WriteFile(Dir / (Name + Guid), Data, true);
  }
};

TEST(DevpathTool, ConvertsBothWays) {
  std::vector<std::uint8_t> Path = PathBytes(BootPathText);
  ASSERT_FALSE(Path.empty());
  const std::string HexText = tool::ToHex(Path);
  // Hex from standard input with white space in it.
  ToolRun R = Devpath("to-text", HexText.substr(0, 10) + " \n " + HexText.substr(10) + "\n");
  EXPECT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Out, BootPathText + "\n");
  // The node is type 01, subtype 01, length 0006 stored as 06 00, then function 02 and device 1F.
  // The text puts the device first, hence 0x1F,0x2.
  R = Devpath("node-to-text 01010600021F");
  EXPECT_EQ(R.Out, "Pci(0x1F,0x2)\n");
  R = Devpath("node-from-text 'Pci(0x1F,0x2)'");
  EXPECT_EQ(R.Out, "01010600021F\n");
  // The four data bytes of the Ata node are 01 00 00 00, yet the display-only text has a single
  // value, 0x0: the leading 01 is dropped, so this form cannot be turned back into the same bytes.
  R = Devpath("to-text --display-only 03010800010000007FFF0400");
  EXPECT_EQ(R.Out, "Ata(0x0)\n");
  // Nodes that run out before an end node: shown, and warned about.
  R = Devpath("to-text 01010600021F01010600001C");
  EXPECT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Out, "Pci(0x1F,0x2)/Pci(0x1C,0x0)\n");
  // Two nodes of 6 bytes each put the missing end node at offset 12. This is a warning on standard
  // error with status 0, so standard output still holds just the path.
  EXPECT_EQ(R.Err, "devpath: warning: the path has no end-of-path node at byte offset 12\n");
}

// Where the tool and the library once disagreed: the tool now gives what the
// library gives (its C tests hold the same texts).
TEST(DevpathTool, ReadsTextAsTheLibraryDoes) {
  // In the surrogate cases U+1F600 is D83D DE00, stored as 3D D8 00 DE. The file path node is then
  // 4 header bytes, 2 for the backslash, 4 for the pair and 2 for the NUL, which is its length 0C.
  // In the load option the length 10 (hex) covers the 12-byte PciRoot node and the 4-byte end
  // node.
  struct {
    const char *Args;
    const char *Out;
  } Cases[] = {
      {"from-text --lenient ''", "7FFF0400\n"},
      {"from-text --lenient /", "7FFF0400\n"},
      {"from-text --lenient ,", "7F0104007FFF0400\n"},
      // Characters above U+FFFF: surrogate pairs, in path text and in a
      // description, and back as the character.
      {"from-text '\\\xF0\x9F\x98\x80'", "04040C005C003DD800DE00007FFF0400\n"},
      {"to-text 04040C005C003DD800DE00007FFF0400", "\\\xF0\x9F\x98\x80\n"},
      {"make-load-option --description $'\\xF0\\x9F\\x98\\x80' --path 'PciRoot(0x0)'",
       "0100000010003DD800DE000002010C00D041030A000000007FFF0400\n"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Args);
    ToolRun R = Devpath(C.Args);
    EXPECT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Out, C.Out);
    EXPECT_EQ(R.Err, "");
  }
}

// Status 2 goes with a command line that does not parse, such as an unknown option or a missing
// argument; status 1 with a command that was understood but refused. Giving both HEX and --file
// counts as the latter.
struct ErrorCase {
  const char *Args;
  const char *Input;
  int Status;
  const char *Message; // part of standard error
};

// Positions in the messages use two bases. Characters count from 1: PciRoot(0x0)/ is 13
// characters, so Bogus is at character 14. Bytes count from 0: Pci(0,0)/ is 9 bytes, so the bad
// UTF-8 after it is at byte 9.
const ErrorCase ErrorCases[] = {
    {"to-text 0101", "", 1, "fewer than 4 bytes left for a node header at byte offset 0"},
    {"to-text 01012000021F7FFF0400", "", 1,
     "node Length past the end of the buffer at byte offset 0"},
    {"to-text 0G", "", 1, "not a hex digit at character 2"},
    {"to-text ABC", "", 1, "odd number of hex digits"},
    {"from-text 'PciRoot(0x0)/Bogus(1)'", "", 1, "unknown node keyword at character 14"},
    {"from-text 'Pci(1,2'", "", 1, "unbalanced parenthesis at character 4"},
    {"node-from-text 'Pci(1,2)/Pci(3,4)'", "", 1, "devpath: not exactly one node at character 9"},
    {"node-from-text 'Pci(1,2),Pci(3,4)'", "", 1, "devpath: not exactly one node at character 9"},
    {"node-from-text 'Pci(1,2)x'", "", 1, "text after the closing parenthesis at character 9"},
    {"node-from-text /", "", 1, "devpath: not exactly one node at character 1"},
    // A path text of no node: the library's strict reading refuses it, and
    // so does the tool, with the library's reason.
    {"from-text ''", "", 1,
     "devpath: the text names no device node (the lenient reading gives the end node alone) at "
     "character 1; --lenient reads it as the libraries do"},
    {"from-text /", "", 1, "the text names no device node"},
    {"from-text ,", "", 1, "the text names no device node"},
    {"from-text", "\n", 1, "the text names no device node"},
    {"to-text --file /nonexistent/x", "", 1,
     "devpath: cannot open /nonexistent/x: No such file or directory"},
    {"to-text --file /dev/null 0101", "", 1, "either as HEX or with --file"},
    {"load-option /nonexistent/x", "", 1,
     "devpath: cannot open /nonexistent/x: No such file or directory"},
    {"from-text $'\\xC1\\x93ata(0,0,0)'", "", 1,
     "not UTF-8 (or an overlong or surrogate form) at byte 0"},
    {"from-text $'Pci(0,0)/\\xED\\xA0\\x80'", "", 1,
     "not UTF-8 (or an overlong or surrogate form) at byte 9"},
    {"frobnicate", "", 2, "devpath: unknown subcommand frobnicate"},
    {"--bogus", "", 2, "devpath: unknown option --bogus"},
    {"to-text --bogus", "", 2, "devpath: unknown option --bogus"},
    {"to-text --file", "", 2, "devpath: --file: 1 required TEXT missing"},
    {"load-option", "", 2, "devpath: path is required"},
    {"", "", 2, "devpath: a subcommand is required"},
};

class DevpathErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(DevpathErrors, MessageAndStatus) {
  ToolRun R = Devpath(GetParam().Args, GetParam().Input);
  EXPECT_EQ(R.Status, GetParam().Status) << R.Err;
  EXPECT_NE(R.Err.find(GetParam().Message), std::string::npos) << R.Err;
  // A refused command must leave standard output empty, so that a script reading it does not take
  // a partial result for an answer.
  EXPECT_TRUE(R.Out.empty()) << R.Out;
}

INSTANTIATE_TEST_SUITE_P(Cases, DevpathErrors, testing::ValuesIn(ErrorCases));

TEST_F(EfivarfsFixture, LoadOptionText) {
  std::vector<std::uint8_t> Path = PathBytes(BootPathText);
  Var("Boot0001", LoadOption(1, u"debian", Path, {0xDE, 0xAD}));
  // The file starts with the 4-byte attribute word that Var wrote, and --with-attributes tells the
  // tool so. The raw file below has no such prefix and is read without the option.
  ToolRun R = Devpath("load-option --with-attributes " + (Dir / ("Boot0001" + Guid)).string());
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_NE(R.Out.find("Attributes:    0x00000001 (ACTIVE, CATEGORY_BOOT)"), std::string::npos);
  EXPECT_NE(R.Out.find("Description:   debian"), std::string::npos);
  EXPECT_NE(R.Out.find("Device path:   " + BootPathText), std::string::npos);
  EXPECT_NE(R.Out.find("Optional data: DEAD"), std::string::npos);

  // The same bytes without the attribute prefix, as JSON.
  WriteFile(Dir / "raw", LoadOption(0x109, u"Caf\u00e9", Path, {}), false);
  R = Devpath("load-option --json " + (Dir / "raw").string());
  ASSERT_EQ(R.Status, 0) << R.Err;
  auto J = nlohmann::json::parse(R.Out);
  EXPECT_EQ(J["attributes"], 0x109);
  // 0x109 is 0x100 + 0x8 + 0x1: CATEGORY_APP, HIDDEN and ACTIVE. With value 1 above, the category
  // bits are zero and are still named, as CATEGORY_BOOT.
  EXPECT_EQ(J["attribute_names"], nlohmann::json({"ACTIVE", "HIDDEN", "CATEGORY_APP"}));
  EXPECT_EQ(J["description"], "Caf\xc3\xa9");
  EXPECT_EQ(J["device_path"], BootPathText);
  EXPECT_EQ(J["optional_data_hex"], "");
}

// A description and a file name that would act on the terminal: the text
// shows them escaped, JSON keeps them as they are.
TEST_F(EfivarfsFixture, LoadOptionTextCannotActOnTheTerminal) {
  const std::vector<std::uint8_t> Path = PathBytes("PciRoot(0x0)/\\EFI\\\x1B[2J\xE2\x80\xAE.efi");
  Var("Boot0001", LoadOption(1, u"\uFEFF\u202Eexe.txt\u2066\u0085", Path, {}));
  ToolRun R = Devpath("load-option --efivarfs " + Dir.string() + " Boot0001");
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Out, "Attributes:    0x00000001 (ACTIVE, CATEGORY_BOOT)\n"
                   "Description:   \\u{FEFF}\\u{202E}exe.txt\\u{2066}\\x85\n"
                   "Device path:   PciRoot(0x0)/\\EFI\\\\x1B[2J\\u{202E}.efi\n"
                   "Optional data: \n");
  R = Devpath("load-option --json --efivarfs " + Dir.string() + " Boot0001");
  ASSERT_EQ(R.Status, 0) << R.Err;
  // Checks the raw JSON text. The parsed strings below do contain the control characters, so the
  // output has to carry them as JSON escapes.
  toolrun::ExpectNothingActsOnATerminal(R.Out);
  const auto J = nlohmann::json::parse(R.Out);
  // The literal is split because a hex escape takes in as many hex digits as follow: without the
  // break, the e of exe would be read as part of \xAE.
  EXPECT_EQ(J["description"], "\xEF\xBB\xBF\xE2\x80\xAE"
                              "exe.txt\xE2\x81\xA6\xC2\x85");
  EXPECT_EQ(J["device_path"], "PciRoot(0x0)/\\EFI\\\x1B[2J\xE2\x80\xAE.efi");

  // to-text of the same path: escaped, with a warning that the text does
  // not convert back.
  R = Devpath("to-text " + tool::ToHex(Path));
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Out, "PciRoot(0x0)/\\EFI\\\\x1B[2J\\u{202E}.efi\n");
  EXPECT_NE(R.Err.find("devpath: warning: characters a terminal would act on are shown escaped"),
            std::string::npos)
      << R.Err;
}

TEST_F(EfivarfsFixture, MalformedLoadOptions) {
  std::vector<std::uint8_t> Path = PathBytes(BootPathText);
  // Offsets count from the start of the load option: 6 fixed bytes and 4 for "x" with its NUL put
  // the path list at 10, and a 6-byte node there moves the missing end node to 16.
  struct {
    std::vector<std::uint8_t> Data;
    const char *Message;
  } Cases[] = {
      {{1, 0, 0}, "shorter than its 6-byte fixed part"},
      {LoadOption(1, u"x", Path, {}, 1), "FilePathListLength"},
      {{1, 0, 0, 0, 4, 0, 'a', 0, 'b'}, "description has no terminating NUL"},
      {LoadOption(1, u"x", {0x01, 0x01, 0x00, 0x00}, {}), "node Length below 4 at byte offset 10"},
      // The list is read as the library reads it: every path ends with its
      // end node, and there is at least one.
      {LoadOption(1, u"x", {0x01, 0x01, 0x06, 0x00, 0x02, 0x1F}, {}),
       "no end-of-path node at byte offset 16"},
      {LoadOption(1, u"x", {}, {0xAB}), "empty FilePathList at byte offset 10"},
  };
  for (const auto &C : Cases) {
    WriteFile(Dir / "bad", C.Data, false);
    ToolRun R = Devpath("load-option " + (Dir / "bad").string());
    EXPECT_EQ(R.Status, 1);
    EXPECT_NE(R.Err.find(C.Message), std::string::npos) << R.Err;
  }
}

TEST_F(EfivarfsFixture, BootEntriesInBootOrder) {
  std::vector<std::uint8_t> Path = PathBytes(BootPathText);
  std::vector<std::uint8_t> Net = PathBytes("PciRoot(0x0)/Pci(0x2,0x0)/MAC(525400123456,0x1)");
  Var("Boot0000",
      LoadOption(1, u"UEFI Shell", PathBytes("Fv(8BE4DF61-93CA-11D2-AA0D-00E098032B8C)"), {}));
  Var("Boot0001", LoadOption(1, u"debian", Path, {}));
  Var("Boot0003", LoadOption(0, u"PXE", Net, {}));
  Var("Boot000A", LoadOption(1, u"spare", Net, {}));
  // Numbers are 16-bit, low byte first, so this reads 0001, 0003, 0000, 0007. The order is
  // deliberately not numeric, to tell listing by BootOrder from listing by number.
  Var("BootOrder", {0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x07, 0x00}); // 0007 does not exist
  Var("BootCurrent", {0x01, 0x00});
  Var("BootNext", {0x03, 0x00});
  Var("BootXYZ1", {1, 2}); // not a boot entry name

  ToolRun R = Devpath("boot-entries --efivarfs " + Dir.string());
  ASSERT_EQ(R.Status, 0) << R.Err;
  // 0007 stays in the BootOrder line but gets no entry line, and the status is still 0. PXE has
  // attributes 0, so a space replaces the active mark. Boot000A comes last because BootOrder does
  // not name it.
  EXPECT_EQ(R.Out, "BootCurrent: 0001\n"
                   "BootNext: 0003\n"
                   "BootOrder: 0001,0003,0000,0007\n"
                   "Boot0001* debian\t" +
                       BootPathText +
                       " [current]\n"
                       "Boot0003  PXE\tPciRoot(0x0)/Pci(0x2,0x0)/MAC(525400123456,0x1) [next]\n"
                       "Boot0000* UEFI Shell\tFv(8BE4DF61-93CA-11D2-AA0D-00E098032B8C)\n"
                       "Boot000A* spare\tPciRoot(0x0)/Pci(0x2,0x0)/MAC(525400123456,0x1) "
                       "[not in BootOrder]\n");

  R = Devpath("boot-entries --json --efivarfs " + Dir.string());
  ASSERT_EQ(R.Status, 0) << R.Err;
  auto J = nlohmann::json::parse(R.Out)["entries"];
  // Four, since neither the missing 0007 nor BootXYZ1 yields an entry.
  ASSERT_EQ(J.size(), 4u);
  EXPECT_EQ(J[0]["number"], "0001");
  EXPECT_EQ(J[0]["current"], true);
  EXPECT_EQ(J[1]["next"], true);
  EXPECT_EQ(J[1]["device_path"], "PciRoot(0x0)/Pci(0x2,0x0)/MAC(525400123456,0x1)");
  EXPECT_EQ(J[3]["in_order"], false);
}

TEST_F(EfivarfsFixture, UnreadableEntryIsReportedAndListed) {
  // Declares a path list of 0xFF = 255 bytes, but after the empty description nothing is left.
  Var("Boot0002", {1, 0, 0, 0, 0xFF, 0x00, 0, 0});
  ToolRun R = Devpath("boot-entries --efivarfs " + Dir.string());
  // Unlike the refused commands in ErrorCases, this one fails and still prints its listing, with
  // the reason in the entry's place; standard error names the entry too.
  EXPECT_EQ(R.Status, 1);
  EXPECT_NE(R.Out.find("Boot0002  <unreadable: FilePathListLength 255 exceeds"), std::string::npos)
      << R.Out;
  EXPECT_NE(R.Err.find("Boot0002"), std::string::npos);
  R = Devpath("boot-entries --efivarfs " + (Dir / "missing").string());
  EXPECT_EQ(R.Status, 1);
  EXPECT_NE(R.Err.find("cannot read directory"), std::string::npos);
}

} // namespace
