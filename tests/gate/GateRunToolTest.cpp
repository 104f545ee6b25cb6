// SPDX-License-Identifier: MIT
// gate-run as a user runs it: the program, its options and its JSON, with the
// real image. Rows of the decision table through the tool, then bad input.
#include "gate/GateGuids.h"
#include "loader/ImageLoader.h"
#include "tests/support/ToolProcess.h"
#include "tools/gate-run/GateReport.h"
#include "tools/gate-run/VariableStore.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;

// Runs the gate-run program as a separate process and checks its exit code, stdout and stderr. The
// GateRunTool fixture gives each test a directory of its own, fills in its path where arguments
// say {DIR}, and runs the command through bash. Three tables build on it: one for decisions, one
// for complete reports in text and JSON, and one for refused input. A few single tests cover
// addresses and returned sizes, while console escaping and key parsing are tested by calling the
// tool's functions directly.
struct Outcome {
  int Exit;
  std::string Out;
  std::string Err;
};

// Binary mode keeps the bytes as given. The directory has to exist already, since opening a stream
// doesn't create it.
void Write(const fs::path &P, const Bytes &B) {
  std::ofstream Out(P, std::ios::binary);
  Out.write(reinterpret_cast<const char *>(B.data()), static_cast<std::streamsize>(B.size()));
}

// The variable has the full 4800 bytes, zero except for the two that the decision looks at.
Bytes SetupBytes(std::uint8_t PermitIfZero, std::uint8_t PermitIfOne) {
  Bytes B(4800, 0);
  B[0xC44] = PermitIfZero;
  B[0xC4B] = PermitIfOne;
  return B;
}

// Takes its bytes by value, so the caller's stay as they are. Shrinking cuts the tail and growing
// adds zeros: at 0xC45 byte 0xC44 is the last one left and byte 0xC4B is gone, while 4801 is one
// byte more than the gate's buffer takes.
Bytes Resized(Bytes B, std::size_t Size) {
  B.resize(Size);
  return B;
}

class GateRunTool : public ::testing::Test {
protected:
  void SetUp() override {
    std::string Name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterised test contains a slash, which would otherwise become a directory
    // level in the path below.
    std::replace(Name.begin(), Name.end(), '/', '_');
    // The process id and the test name together keep tests that run at the same time out of each
    // other's files.
    Dir = fs::temp_directory_path() / ("gate-run-test-" + std::to_string(getpid()) + "-" + Name);
    // Clears what an earlier run under the same process id may have left, so a test starts with an
    // empty directory.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  std::string Expand(const std::string &Text) const {
    std::string Expanded = Text;
    // Searches from the start after each replacement until no placeholder is left; 5 is the length
    // of {DIR}. The directory's path must not contain the placeholder itself, or the loop would
    // not end.
    for (std::size_t At; (At = Expanded.find("{DIR}")) != std::string::npos;)
      Expanded.replace(At, 5, Dir.string());
    return Expanded;
  }

  // Files the row's arguments name as {DIR}/... are made here first.
  Outcome Run(const std::string &Args) {
    const std::string Expanded = Expand(Args);
    // The arguments pass through a shell, so rows can use its quoting: 'SecureBoot=01 00' arrives
    // as one argument, and $'...' can carry raw bytes. For the same reason a character that is
    // special to bash has to be quoted in the row.
    const toolrun::Run R =
        toolrun::RunProgram("/bin/bash", {"-c", std::string(NSG_GATE_RUN) + " " + Expanded});
    return {R.Exit, R.Out, R.Err};
  }

  fs::path Dir;
};

// ------------------------------------------------------------ decisions

struct ToolCase {
  // Becomes part of the test's name, so it must be unique in its table and made of characters
  // GoogleTest accepts there.
  const char *Name;
  std::string Args;
  std::vector<std::pair<std::string, Bytes>> Files; // made in {DIR} first
  const char *Status;
  const char *StatusName;
  // Not the same as a successful status: a gate closed by Setup returns EFI_SUCCESS with nothing
  // installed.
  bool Installed;
  std::vector<std::string> Reads;
  const char *Decision;
  const char *DecidedBy; // the deciding variable
};

class GateRunDecision : public GateRunTool, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(GateRunDecision, ReportsTheDriversDecision) {
  const ToolCase &C = GetParam();
  // The files must be there before the tool starts, since its arguments name them. Names may hold
  // a subdirectory, as in the efivars rows, so the parent is made first.
  for (const auto &[Name, Content] : C.Files) {
    fs::create_directories((Dir / Name).parent_path());
    Write(Dir / Name, Content);
  }
  const Outcome O = Run("--json " + C.Args);
  // A decision against installing is still a successful run of the tool: the exit code is 0 for
  // EFI_UNSUPPORTED too, and the driver's status is found in the report.
  ASSERT_EQ(O.Exit, 0) << O.Err;
  EXPECT_EQ(O.Err, "");
  const nlohmann::json J = nlohmann::json::parse(O.Out);
  EXPECT_EQ(J.at("status"), C.Status);
  EXPECT_EQ(J.at("status_name"), C.StatusName);
  EXPECT_EQ(J.at("installed"), C.Installed);
  EXPECT_EQ(J.at("reads").get<std::vector<std::string>>(), C.Reads);
  // The key is there in either case, and null stands for no handle; at() would throw if it were
  // missing.
  EXPECT_EQ(J.at("handle").is_null(), !C.Installed);
  EXPECT_EQ(J.at("decision"), C.Decision);
  EXPECT_EQ(J.at("decided_by").at("name"), C.DecidedBy);
  EXPECT_EQ(J.at("schema"), 1);
  // The text report's first line is the verdict JSON carries.
  const Outcome Text = Run(C.Args);
  EXPECT_EQ(Text.Out.substr(0, Text.Out.find('\n')),
            "verdict: " + J.at("verdict").get<std::string>());
}

// efivarfs files: 4 attribute bytes, then the data.
Bytes Efivar(Bytes Data) {
  // Efivar({1}) gives the five bytes 07 00 00 00 01, of which the last one is the variable's data.
  Bytes B{0x07, 0, 0, 0};
  B.insert(B.end(), Data.begin(), Data.end());
  return B;
}

// A row states only how it differs from the tool's default store, in which SecureBoot is 0, both
// deciding Setup bytes are 1 and NetworkStackVar is 1. With --efivarfs those defaults don't apply:
// a directory without the gate's variables ends in EFI_UNSUPPORTED. A --var given along with it
// replaces the directory's value, so in EfivarfsEdited the 1 from the file becomes 2 and the
// marker isn't installed.
const ToolCase ToolCases[] = {
    {"DefaultStore",
     "",
     {},
     "0x0000000000000000",
     "EFI_SUCCESS",
     true,
     {"SecureBoot", "Setup", "NetworkStackVar"},
     "installed",
     "NetworkStackVar"},
    {"SecureBootOn",
     "--var SecureBoot=01",
     {},
     "0x0000000000000000",
     "EFI_SUCCESS",
     true,
     {"SecureBoot", "NetworkStackVar"},
     "installed",
     "NetworkStackVar"},
    {"SecureBootOnStackTwo",
     "--var SecureBoot=01 --var NetworkStackVar=0200000000000000",
     {},
     "0x8000000000000003",
     "EFI_UNSUPPORTED",
     false,
     {"SecureBoot", "NetworkStackVar"},
     "unsupported",
     "NetworkStackVar"},
    {"SecureBootOnStackAbsent",
     "--var SecureBoot=01 --no-var NetworkStackVar",
     {},
     "0x8000000000000003",
     "EFI_UNSUPPORTED",
     false,
     {"SecureBoot", "NetworkStackVar"},
     "unsupported",
     "NetworkStackVar"},
    {"SecureBootTwoBytesSetupCloses",
     "--var SecureBoot=0101 --var-file Setup={DIR}/setup",
     {{"setup", SetupBytes(1, 0)}},
     "0x0000000000000000",
     "EFI_SUCCESS",
     false,
     {"SecureBoot", "Setup"},
     "closed-by-setup",
     "Setup"},
    {"PermitIfZeroIsZero",
     "--var-file Setup={DIR}/setup --var NetworkStackVar=01",
     {{"setup", SetupBytes(0, 9)}},
     "0x0000000000000000",
     "EFI_SUCCESS",
     true,
     {"SecureBoot", "Setup", "NetworkStackVar"},
     "installed",
     "NetworkStackVar"},
    {"PermitIfOneStackZero",
     "--var-file Setup={DIR}/setup --var NetworkStackVar=00",
     {{"setup", SetupBytes(1, 1)}},
     "0x8000000000000003",
     "EFI_UNSUPPORTED",
     false,
     {"SecureBoot", "Setup", "NetworkStackVar"},
     "unsupported",
     "NetworkStackVar"},
    {"SetupCloses",
     "--var-file Setup={DIR}/setup",
     {{"setup", SetupBytes(1, 2)}},
     "0x0000000000000000",
     "EFI_SUCCESS",
     false,
     {"SecureBoot", "Setup"},
     "closed-by-setup",
     "Setup"},
    {"AllAbsentButStack",
     "--no-var SecureBoot --no-var Setup",
     {},
     "0x0000000000000000",
     "EFI_SUCCESS",
     true,
     {"SecureBoot", "Setup", "NetworkStackVar"},
     "installed",
     "NetworkStackVar"},
    {"Efivarfs",
     "--efivarfs {DIR}/efivars",
     {{"efivars/SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c", Efivar({1})},
      {"efivars/NetworkStackVar-d1405d16-7afc-4695-bb12-41459d3695a2", Efivar({1, 0, 0, 0})},
      {"efivars/not-a-variable", {}}},
     "0x0000000000000000",
     "EFI_SUCCESS",
     true,
     {"SecureBoot", "NetworkStackVar"},
     "installed",
     "NetworkStackVar"},
    {"EfivarfsWithoutTheGateVariables",
     "--efivarfs {DIR}/efivars",
     {{"efivars/Boot0000-8be4df61-93ca-11d2-aa0d-00e098032b8c", Efivar({1, 2, 3})}},
     "0x8000000000000003",
     "EFI_UNSUPPORTED",
     false,
     {"SecureBoot", "Setup", "NetworkStackVar"},
     "unsupported",
     "NetworkStackVar"},
    {"HexWithWhiteSpace",
     "--var 'SecureBoot=01 00' --var 'NetworkStackVar=01\n00'",
     {},
     "0x0000000000000000",
     "EFI_SUCCESS",
     true,
     {"SecureBoot", "Setup", "NetworkStackVar"},
     "installed",
     "NetworkStackVar"},
    {"EfivarfsEdited",
     "--efivarfs {DIR}/efivars --var NetworkStackVar=02",
     {{"efivars/SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c", Efivar({1})},
      {"efivars/NetworkStackVar-d1405d16-7afc-4695-bb12-41459d3695a2", Efivar({1})}},
     "0x8000000000000003",
     "EFI_UNSUPPORTED",
     false,
     {"SecureBoot", "NetworkStackVar"},
     "unsupported",
     "NetworkStackVar"},
};

INSTANTIATE_TEST_SUITE_P(Rows, GateRunDecision, ::testing::ValuesIn(ToolCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST_F(GateRunTool, JsonShowsTheExaminedBytes) {
  // 3 and 1 differ from each other and from the zero fill, so swapped or missing bytes would show.
  Write(Dir / "setup", SetupBytes(3, 1));
  const Outcome O = Run("--json --var-file Setup=" + (Dir / "setup").string());
  ASSERT_EQ(O.Exit, 0) << O.Err;
  const nlohmann::json J = nlohmann::json::parse(O.Out);
  // The entries stand in the order of the reads. SecureBoot is off by default, so Setup is the
  // second one, at index 1.
  const nlohmann::json &SetupRead = J.at("variables").at(1);
  EXPECT_EQ(SetupRead.at("name"), "Setup");
  EXPECT_EQ(SetupRead.at("guid"), "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");
  EXPECT_EQ(SetupRead.at("size"), 4800);
  EXPECT_EQ(SetupRead.at("examined").at(0).at("offset"), 0xC44);
  EXPECT_EQ(SetupRead.at("examined").at(0).at("value"), 3);
  EXPECT_EQ(SetupRead.at("examined").at(1).at("offset"), 0xC4B);
  EXPECT_EQ(SetupRead.at("examined").at(1).at("value"), 1);
  // The key must exist and hold null: at() throws when a key is missing, so leaving it out would
  // fail too.
  EXPECT_EQ(SetupRead.at("size_needed"), nullptr);
  EXPECT_EQ(J.at("path").size(), 3u);
  // Without --addresses a handle is given as a small ordinal, which stays the same from run to
  // run.
  EXPECT_EQ(J.at("handle"), 1);
  EXPECT_FALSE(J.contains("load_address"));
  EXPECT_FALSE(J.contains("handle_address"));
}

// "size" is what a read returned; a read refused for a small buffer returned
// nothing and says what it needed in its own key.
TEST_F(GateRunTool, SizeIsTheBytesReturned) {
  const Outcome O = Run("--json --var SecureBoot=0101");
  ASSERT_EQ(O.Exit, 0) << O.Err;
  const nlohmann::json SecureBoot = nlohmann::json::parse(O.Out).at("variables").at(0);
  // The gate offers one byte for SecureBoot and the variable has two, so the read is refused. The
  // tool still exits with 0, because the gate goes on from the zero fill.
  EXPECT_EQ(SecureBoot.at("status_name"), "EFI_BUFFER_TOO_SMALL");
  EXPECT_EQ(SecureBoot.at("size"), 0);
  EXPECT_EQ(SecureBoot.at("size_needed"), 2);
}

// Without --addresses two runs give the same bytes; with it the per-run
// addresses are there.
TEST_F(GateRunTool, AddressesOnlyWhenAskedFor) {
  // The empty string stands for the text report, so both formats are held to the same rule.
  for (const char *Format : {"", "--json"}) {
    const Outcome A = Run(Format);
    const Outcome B = Run(Format);
    ASSERT_EQ(A.Exit, 0) << A.Err;
    EXPECT_EQ(A.Out, B.Out) << Format;
    // Mapped addresses in a 64-bit Linux process commonly begin with 0x7, and none of the numbers
    // in the default report do, so the prefix points to an address that slipped in.
    EXPECT_THAT(A.Out, ::testing::Not(HasSubstr("0x7"))) << Format;
  }
  const Outcome O = Run("--json --addresses");
  ASSERT_EQ(O.Exit, 0) << O.Err;
  const nlohmann::json J = nlohmann::json::parse(O.Out);
  EXPECT_THAT(J.at("load_address").get<std::string>(), ::testing::StartsWith("0x"));
  EXPECT_THAT(J.at("handle_address").get<std::string>(), ::testing::StartsWith("0x"));
  EXPECT_THAT(Run("--addresses").Out, HasSubstr("loaded at 0x"));
}

TEST_F(GateRunTool, TextReportNamesStatusAndMarker) {
  const Outcome O = Run("--var SecureBoot=01 --var NetworkStackVar=02");
  ASSERT_EQ(O.Exit, 0) << O.Err;
  EXPECT_THAT(O.Out,
              HasSubstr("1. SecureBoot {8BE4DF61-93CA-11D2-AA0D-00E098032B8C}: EFI_SUCCESS"));
  EXPECT_THAT(O.Out, HasSubstr("2. NetworkStackVar"));
  // The brace is needed: with Secure Boot on, the path section itself says that Setup is not
  // consulted, so the bare word does occur. Only a line of the read list has the name followed by
  // its GUID.
  EXPECT_THAT(O.Out, ::testing::Not(HasSubstr("Setup {")));
  EXPECT_THAT(O.Out, HasSubstr("marker: not installed"));
  // The verdict must open the report, and the newline at the end of the pattern shows that nothing
  // follows it on that line.
  EXPECT_THAT(O.Out, ::testing::StartsWith("verdict: marker not installed: NetworkStackVar byte "
                                           "0x0 = 0x02 (not 1), EFI_UNSUPPORTED\n"));
  EXPECT_THAT(O.Out, HasSubstr("status: 0x8000000000000003 EFI_UNSUPPORTED"));
}

// ------------------------------------------------------------ explanations

// Every way through the decision a store can take, with the whole report:
// each line of the text, and the JSON object's keys, which say the same.
struct Examined {
  std::uint32_t Offset;
  std::uint8_t Value;
  // False when the byte is the buffer's zero fill, because the read failed or the variable ended
  // before Offset. It tells a stored 0 from one that was never read.
  bool FromVariable;
};

struct ReadRow {
  const char *Name;
  const char *Status;
  // 0 for a read that failed, even when the variable exists and is merely too long.
  std::uint64_t Size;                      // the bytes returned
  std::optional<std::uint64_t> SizeNeeded; // EFI_BUFFER_TOO_SMALL
  std::vector<Examined> Bytes;
};

// The report's last lines, and what the JSON object says of the decision.
struct Ending {
  // Either the Installed text or "not installed"; the test compares it with Installed to work out
  // the JSON object's flag and handle.
  std::string Marker;
  // The hex value, one space and the name, as the report prints it. The test cuts the name out
  // after the space, so that form must be kept.
  std::string Status;
  const char *Decision;
  nlohmann::json DecidedBy;
};

struct ExplanationCase {
  // Besides naming the test, the row describes one run twice: Verdict, ReadLines, Path and End
  // make up the text report, while Reads and again End, Path and Verdict make up the JSON object.
  // A change in wording or numbers usually has to be made in both halves.
  const char *Name;
  std::string Args;
  std::vector<std::pair<std::string, Bytes>> Files; // made in {DIR} first
  std::string Verdict;
  // Written with their ordinal but without the two leading spaces, which the test puts in front of
  // each line.
  std::vector<std::string> ReadLines; // "reads, in order:"
  std::vector<std::string> Path;      // "path:"
  Ending End;
  std::vector<ReadRow> Reads; // the JSON object's "variables"
};

nlohmann::json StatusHex(const std::string &Name) {
  static const std::map<std::string, std::string> Hex = {
      {"EFI_SUCCESS", "0x0000000000000000"},
      {"EFI_UNSUPPORTED", "0x8000000000000003"},
      {"EFI_BUFFER_TOO_SMALL", "0x8000000000000005"},
      {"EFI_NOT_FOUND", "0x800000000000000E"}};
  // at() throws for a name that isn't listed, so a row with another status needs an entry here
  // first.
  return Hex.at(Name);
}

nlohmann::json GuidOf(const std::string &Name) {
  static const std::map<std::string, std::string> Guids = {
      {"SecureBoot", "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"},
      {"Setup", "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"},
      {"NetworkStackVar", "D1405D16-7AFC-4695-BB12-41459D3695A2"}};
  // As in StatusHex, an unknown name throws instead of yielding an empty GUID that would make the
  // comparison misleading.
  return Guids.at(Name);
}

// The byte that settled the outcome, by its offset in the variable. When that variable couldn't be
// read, Value is the zero fill, 0.
nlohmann::json Decided(const char *Name, std::uint32_t Offset, std::uint8_t Value) {
  return {{"name", Name}, {"guid", GuidOf(Name)}, {"offset", Offset}, {"value", Value}};
}

// The text report puts braces around a GUID and JSON does not, hence these forms beside the ones
// in GuidOf. They are built before the strings below that use them, and that order must be kept,
// since initialisation follows the order of definition.
const std::string SbGuid = "{8BE4DF61-93CA-11D2-AA0D-00E098032B8C}";
const std::string SetupGuidText = "{EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9}";
const std::string StackGuid = "{D1405D16-7AFC-4695-BB12-41459D3695A2}";
// Besides being the expected marker line, this is the value the test looks for to decide that a
// row installs the marker. The number is the ordinal that JSON gives as handle 1.
const std::string Installed = "NetworkStackGateProtocolGuid installed on handle #1";

// Lines and reads more than one way shares.
const std::string SecureBootOffRead =
    "1. SecureBoot " + SbGuid + ": EFI_SUCCESS, size 1; byte 0x0 = 0x00";
// The leading 3 is part of the string, so it fits only rows where Setup is read as well. With
// Secure Boot on the same read comes second, and those rows write the line out.
const std::string StackOnRead =
    "3. NetworkStackVar " + StackGuid + ": EFI_SUCCESS, size 8; byte 0x0 = 0x01";
const std::string SecureBootOffStep =
    "SecureBoot: byte 0x0 = 0x00: Secure Boot counts as off, Setup decides";
const std::string SecureBootOnStep =
    "SecureBoot: byte 0x0 = 0x01: Secure Boot on, Setup is not consulted";
const std::string StackOnStep =
    "NetworkStackVar: byte 0x0 = 0x01: network stack enabled, the marker protocol is installed";
const std::string InstalledVerdict = "marker installed: NetworkStackVar byte 0x0 = 0x01";
const std::string Success = "0x0000000000000000 EFI_SUCCESS";
const std::string Unsupported = "0x8000000000000003 EFI_UNSUPPORTED";
const ReadRow SecureBootOff = {"SecureBoot", "EFI_SUCCESS", 1, {}, {{0, 0, true}}};
// Unlike the text line, this carries no ordinal and serves for the second and the third place
// alike.
const ReadRow StackOn = {"NetworkStackVar", "EFI_SUCCESS", 8, {}, {{0, 1, true}}};
// Shared by the rows that end with the marker, whichever way they came: the deciding byte is
// always NetworkStackVar's first, with value 1.
const Ending InstalledByTheStack = {Installed, Success, "installed",
                                    Decided("NetworkStackVar", 0, 1)};

// ShortSetupClosesTheGate shows how the parts fit. SecureBoot holds two bytes, so its read fails
// and byte 0 counts as 0. Setup has 0xC45 = 3141 bytes, so byte 0xC44 is really 1, but byte 0xC4B
// lies past the end and is zero fill. That is not 1, so the gate closes, decided_by names offset
// 0xC4B with value 0, and no third read is listed.
const ExplanationCase ExplanationCases[] = {
    {"SecureBootOffSetupPermitsIfOneStackOn",
     "",
     {},
     InstalledVerdict,
     {SecureBootOffRead,
      "2. Setup " + SetupGuidText +
          ": EFI_SUCCESS, size 4800; byte 0xC44 = 0x01; byte 0xC4B = 0x01",
      StackOnRead},
     {SecureBootOffStep,
      "Setup: byte 0xC44 = 0x01 (not 0), byte 0xC4B = 0x01: the network stack decides",
      StackOnStep},
     InstalledByTheStack,
     {SecureBootOff,
      {"Setup", "EFI_SUCCESS", 4800, {}, {{0xC44, 1, true}, {0xC4B, 1, true}}},
      StackOn}},
    {"SetupPermitsIfZero",
     "--var-file Setup={DIR}/setup",
     {{"setup", SetupBytes(0, 7)}},
     InstalledVerdict,
     {SecureBootOffRead,
      "2. Setup " + SetupGuidText +
          ": EFI_SUCCESS, size 4800; byte 0xC44 = 0x00; byte 0xC4B = 0x07",
      StackOnRead},
     {SecureBootOffStep, "Setup: byte 0xC44 = 0x00: the network stack decides", StackOnStep},
     InstalledByTheStack,
     {SecureBootOff,
      {"Setup", "EFI_SUCCESS", 4800, {}, {{0xC44, 0, true}, {0xC4B, 7, true}}},
      StackOn}},
    {"SetupClosesTheGate",
     "--var-file Setup={DIR}/setup",
     {{"setup", SetupBytes(1, 2)}},
     "gate closed by Setup byte 0xC4B = 0x02 (not 1, and byte 0xC44 = 0x01 not 0): nothing "
     "installed, status EFI_SUCCESS",
     {SecureBootOffRead, "2. Setup " + SetupGuidText +
                             ": EFI_SUCCESS, size 4800; byte 0xC44 = 0x01; byte 0xC4B = 0x02"},
     {SecureBootOffStep,
      "Setup: byte 0xC44 = 0x01 (not 0), byte 0xC4B = 0x02 (not 1): the gate stays closed and "
      "the Setup read's status is returned"},
     {"not installed", Success, "closed-by-setup", Decided("Setup", 0xC4B, 2)},
     {SecureBootOff, {"Setup", "EFI_SUCCESS", 4800, {}, {{0xC44, 1, true}, {0xC4B, 2, true}}}}},
    // A Setup too short to hold byte 0xC4B: the zero fill stands there.
    {"ShortSetupClosesTheGate",
     "--var SecureBoot=0101 --var-file Setup={DIR}/setup",
     {{"setup", Resized(SetupBytes(1, 1), 0xC45)}},
     "gate closed by Setup byte 0xC4B = 0x00 (zero fill) (not 1, and byte 0xC44 = 0x01 not 0): "
     "nothing installed, status EFI_SUCCESS",
     {"1. SecureBoot " + SbGuid +
          ": EFI_BUFFER_TOO_SMALL, size needed 2; byte 0x0 = 0x00 (zero fill)",
      "2. Setup " + SetupGuidText +
          ": EFI_SUCCESS, size 3141; byte 0xC44 = 0x01; byte 0xC4B = 0x00 (zero fill)"},
     {"SecureBoot: the read failed with EFI_BUFFER_TOO_SMALL, byte 0x0 = 0x00 (zero fill): "
      "Secure Boot counts as off, Setup decides",
      "Setup: byte 0xC44 = 0x01 (not 0), byte 0xC4B = 0x00 (zero fill) (not 1): the gate stays "
      "closed and the Setup read's status is returned"},
     {"not installed", Success, "closed-by-setup", Decided("Setup", 0xC4B, 0)},
     {{"SecureBoot", "EFI_BUFFER_TOO_SMALL", 0, 2, {{0, 0, false}}},
      {"Setup", "EFI_SUCCESS", 0xC45, {}, {{0xC44, 1, true}, {0xC4B, 0, false}}}}},
    // A Setup too large to read: its zero fill hands the decision on.
    {"LongSetupStackOn",
     "--var-file Setup={DIR}/setup --var NetworkStackVar=0100",
     {{"setup", Resized(SetupBytes(1, 2), 4801)}},
     InstalledVerdict,
     {SecureBootOffRead,
      "2. Setup " + SetupGuidText +
          ": EFI_BUFFER_TOO_SMALL, size needed 4801; byte 0xC44 = 0x00 (zero fill); byte 0xC4B "
          "= 0x00 (zero fill)",
      "3. NetworkStackVar " + StackGuid + ": EFI_SUCCESS, size 2; byte 0x0 = 0x01"},
     {SecureBootOffStep,
      "Setup: the read failed with EFI_BUFFER_TOO_SMALL, byte 0xC44 = 0x00 (zero fill): the "
      "network stack decides",
      StackOnStep},
     InstalledByTheStack,
     {SecureBootOff,
      {"Setup", "EFI_BUFFER_TOO_SMALL", 0, 4801, {{0xC44, 0, false}, {0xC4B, 0, false}}},
      {"NetworkStackVar", "EFI_SUCCESS", 2, {}, {{0, 1, true}}}}},
    {"SecureBootOnStackOn",
     "--var SecureBoot=01",
     {},
     InstalledVerdict,
     {"1. SecureBoot " + SbGuid + ": EFI_SUCCESS, size 1; byte 0x0 = 0x01",
      "2. NetworkStackVar " + StackGuid + ": EFI_SUCCESS, size 8; byte 0x0 = 0x01"},
     {SecureBootOnStep, StackOnStep},
     InstalledByTheStack,
     {{"SecureBoot", "EFI_SUCCESS", 1, {}, {{0, 1, true}}}, StackOn}},
    {"SecureBootOnStackTwo",
     "--var SecureBoot=80 --var NetworkStackVar=02",
     {},
     "marker not installed: NetworkStackVar byte 0x0 = 0x02 (not 1), EFI_UNSUPPORTED",
     {"1. SecureBoot " + SbGuid + ": EFI_SUCCESS, size 1; byte 0x0 = 0x80",
      "2. NetworkStackVar " + StackGuid + ": EFI_SUCCESS, size 1; byte 0x0 = 0x02"},
     {"SecureBoot: byte 0x0 = 0x80: Secure Boot on, Setup is not consulted",
      "NetworkStackVar: byte 0x0 = 0x02 (not 1): EFI_UNSUPPORTED, nothing is installed"},
     {"not installed", Unsupported, "unsupported", Decided("NetworkStackVar", 0, 2)},
     {{"SecureBoot", "EFI_SUCCESS", 1, {}, {{0, 0x80, true}}},
      {"NetworkStackVar", "EFI_SUCCESS", 1, {}, {{0, 2, true}}}}},
    {"NothingInTheStore",
     "--no-var SecureBoot --no-var Setup --no-var NetworkStackVar",
     {},
     "marker not installed: NetworkStackVar could not be read (EFI_NOT_FOUND), EFI_UNSUPPORTED",
     {"1. SecureBoot " + SbGuid + ": EFI_NOT_FOUND; byte 0x0 = 0x00 (zero fill)",
      "2. Setup " + SetupGuidText +
          ": EFI_NOT_FOUND; byte 0xC44 = 0x00 (zero fill); byte 0xC4B = 0x00 (zero fill)",
      "3. NetworkStackVar " + StackGuid + ": EFI_NOT_FOUND; byte 0x0 = 0x00 (zero fill)"},
     {"SecureBoot: the read failed with EFI_NOT_FOUND, byte 0x0 = 0x00 (zero fill): Secure Boot "
      "counts as off, Setup decides",
      "Setup: the read failed with EFI_NOT_FOUND, byte 0xC44 = 0x00 (zero fill): the network "
      "stack decides",
      "NetworkStackVar: the read failed with EFI_NOT_FOUND, byte 0x0 = 0x00 (zero fill) (not 1): "
      "EFI_UNSUPPORTED, nothing is installed"},
     {"not installed", Unsupported, "unsupported", Decided("NetworkStackVar", 0, 0)},
     {{"SecureBoot", "EFI_NOT_FOUND", 0, {}, {{0, 0, false}}},
      {"Setup", "EFI_NOT_FOUND", 0, {}, {{0xC44, 0, false}, {0xC4B, 0, false}}},
      {"NetworkStackVar", "EFI_NOT_FOUND", 0, {}, {{0, 0, false}}}}},
    // Byte 0 is 1 in a NetworkStackVar too large to read: the zero fill
    // stands and the gate stays closed.
    {"LongStackUnsupported",
     "--var SecureBoot=01 --var NetworkStackVar=010000000000000000",
     {},
     "marker not installed: NetworkStackVar could not be read (EFI_BUFFER_TOO_SMALL), "
     "EFI_UNSUPPORTED",
     {"1. SecureBoot " + SbGuid + ": EFI_SUCCESS, size 1; byte 0x0 = 0x01",
      "2. NetworkStackVar " + StackGuid +
          ": EFI_BUFFER_TOO_SMALL, size needed 9; byte 0x0 = 0x00 (zero fill)"},
     {SecureBootOnStep,
      "NetworkStackVar: the read failed with EFI_BUFFER_TOO_SMALL, byte 0x0 = 0x00 (zero fill) "
      "(not 1): EFI_UNSUPPORTED, nothing is installed"},
     {"not installed", Unsupported, "unsupported", Decided("NetworkStackVar", 0, 0)},
     {{"SecureBoot", "EFI_SUCCESS", 1, {}, {{0, 1, true}}},
      {"NetworkStackVar", "EFI_BUFFER_TOO_SMALL", 0, 9, {{0, 0, false}}}}},
};

// Failures name the row, not its bytes.
void PrintTo(const ExplanationCase &C, std::ostream *Out) {
  *Out << C.Name;
}

// The row type is the only difference from GateRunDecision; both take the directory and Run from
// GateRunTool.
class GateRunExplanation : public GateRunTool,
                           public ::testing::WithParamInterface<ExplanationCase> {};

TEST_P(GateRunExplanation, EveryLineOfTheReport) {
  const ExplanationCase &C = GetParam();
  // Subdirectories aren't made here, so the file names of these rows must lie directly in the
  // test's directory.
  for (const auto &[Name, Content] : C.Files)
    Write(Dir / Name, Content);
  // Naming the image makes the path in the report a known string, which the text and the JSON
  // object are then compared with.
  const std::string Args = "--image " + std::string(NSG_GATE_IMAGE) + " " + C.Args;
  const Outcome Json = Run("--json " + Args);
  ASSERT_EQ(Json.Exit, 0) << Json.Err;
  const nlohmann::json J = nlohmann::json::parse(Json.Out);

  // The text is put together exactly as it should be printed, spaces and line ends included. The
  // number of relocations depends on how the image was built, so it is taken from the JSON run;
  // this also makes the two reports agree on it.
  std::string Text = "verdict: " + C.Verdict + "\nimage:  " + NSG_GATE_IMAGE + " (" +
                     std::to_string(J.at("relocations").get<int>()) +
                     " relocations applied)\nreads, in order:\n";
  for (const std::string &Line : C.ReadLines)
    Text += "  " + Line + "\n";
  Text += "path:\n";
  for (const std::string &Step : C.Path)
    Text += "  " + Step + "\n";
  Text += "marker: " + C.End.Marker + "\nstatus: " + C.End.Status + "\n";
  // A second run with the same arguments, this time without --json.
  const Outcome O = Run(Args);
  ASSERT_EQ(O.Exit, 0) << O.Err;
  EXPECT_EQ(O.Out, Text);

  nlohmann::json Variables = nlohmann::json::array();
  std::vector<std::string> Names;
  // Each read row becomes one object of "variables", and its name also goes into Names. The short
  // "reads" list is thus derived from the same data and can't drift from it.
  for (const ReadRow &R : C.Reads) {
    nlohmann::json Examined = nlohmann::json::array();
    for (const auto &B : R.Bytes)
      Examined.push_back(
          {{"offset", B.Offset}, {"value", B.Value}, {"from_variable", B.FromVariable}});
    // SizeNeeded becomes null unless the row sets it, because the tool writes the key in either
    // case.
    Variables.push_back({{"name", R.Name},
                         {"guid", GuidOf(R.Name)},
                         {"status", StatusHex(R.Status)},
                         {"status_name", R.Status},
                         {"size", R.Size},
                         {"size_needed", R.SizeNeeded ? nlohmann::json(*R.SizeNeeded) : nullptr},
                         {"examined", Examined}});
    Names.push_back(R.Name);
  }
  const bool IsInstalled = C.End.Marker == Installed;
  // Cuts "0x8000000000000003 EFI_UNSUPPORTED" after its space and leaves the name. StatusHex turns
  // that back into a number, so the JSON value is checked against the table there rather than
  // against the row's own text.
  const std::string StatusName = C.End.Status.substr(C.End.Status.find(' ') + 1);
  // The whole object is compared, so a key too many fails just as a missing one does.
  // "relocations" is copied from the answer, which leaves its value unchecked at this point.
  // "console" is empty because the gate prints nothing.
  const nlohmann::json Expected = {
      {"schema", 1},
      {"decision", C.End.Decision},
      {"decided_by", C.End.DecidedBy},
      {"verdict", C.Verdict},
      {"image", NSG_GATE_IMAGE},
      {"relocations", J.at("relocations")},
      {"reads", Names},
      {"variables", Variables},
      {"path", C.Path},
      {"installed", IsInstalled},
      {"handle", IsInstalled ? nlohmann::json(1) : nullptr},
      {"status", StatusHex(StatusName)},
      {"status_name", StatusName},
      {"console", ""},
  };
  // The indented dump is printed on failure, to show the tool's full answer next to the
  // difference.
  EXPECT_EQ(J, Expected) << J.dump(2);
}

INSTANTIATE_TEST_SUITE_P(Stores, GateRunExplanation, ::testing::ValuesIn(ExplanationCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// What an image printed is shown line by line, escaped like every other
// text; JSON keeps it as it was.
TEST(GateReportConsole, LinesEscaped) {
  // Only Console is filled in, so no image has to run; the test looks at a piece of the text and
  // at one key.
  gaterun::RunReport Report;
  Report.Console = "Booting\r\n\x1B[2Jverdict: forged\xE2\x80\xAE\r\nlast";
  const std::string Text = gaterun::RenderText(Report, false);
  EXPECT_THAT(Text,
              HasSubstr("console:\nBooting\n\\x1B[2Jverdict: forged\\u{202E}\nlast\nstatus: "));
  // JSON has its own escaping for control characters, so the string read back must equal the raw
  // one.
  EXPECT_EQ(gaterun::RenderJson(Report, false).at("console"), Report.Console);
}

// ------------------------------------------------------------ bad input

struct BadCase {
  const char *Name;
  std::string Args;
  // In this table 2 is for a command line that can't be parsed, such as an unknown option or a
  // missing value, and 1 for arguments that parse but whose content is refused.
  int Exit;
  // May contain {DIR}, which the test expands just as it does in Args.
  const char *Message; // part of what stderr must say
};

class GateRunRefusal : public GateRunTool, public ::testing::WithParamInterface<BadCase> {};

TEST_P(GateRunRefusal, ExitsNonZeroWithAMessage) {
  const BadCase &C = GetParam();
  // A truncated copy of the real image, a text file and an efivarfs entry
  // without its attributes.
  const Bytes Image = loader::ReadImageFile(NSG_GATE_IMAGE);
  // Half of a real image still begins with valid headers, so the loader gets past the signature
  // and fails on the missing data; the 100 letters below fail at the signature itself.
  Write(Dir / "short.efi", Bytes(Image.begin(), Image.begin() + Image.size() / 2));
  fs::create_directories(Dir / "efivars");
  // Two bytes are fewer than the four of the attribute prefix, so not even an empty value could
  // follow. The name is a valid one, which leaves the length as the reason for refusal.
  Write(Dir / "efivars" / "SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c", {7, 0});
  Write(Dir / "text.efi", Bytes(100, 'x'));

  const Outcome O = Run(C.Args);
  EXPECT_EQ(O.Exit, C.Exit) << O.Err;
  // Every refusal carries the program's name, so a crash or a message from bash doesn't pass for
  // one.
  EXPECT_THAT(O.Err, ::testing::StartsWith("gate-run: "));
  EXPECT_THAT(O.Err, HasSubstr(Expand(C.Message)));
  // Nothing may reach stdout on failure, so that a caller who pipes the output never takes part of
  // a report for a result.
  EXPECT_EQ(O.Out, "");
}

// Positions in messages count from 1, so 0g fails at character 2. EmptyFile names /dev/null, which
// is a device and refused as such before its length matters. In OverlongName bash turns \xC1\x93
// into two bytes that carry the bits of 0x53, the letter S, in a longer form than UTF-8 allows; a
// lax decoder would read SecureBoot there.
const BadCase BadCases[] = {
    {"UnknownOption", "--frobnicate", 2, "unknown option --frobnicate"},
    {"OptionWithoutValue", "--var", 2, "--var: 1 required TEXT missing"},
    {"OddHex", "--var SecureBoot=1", 1, "odd number of hex digits"},
    {"NotHex", "--var SecureBoot=0g", 1, "not a hex digit at character 2"},
    {"NoValue", "--var SecureBoot", 1, "expected NAME=VALUE"},
    {"EmptyValue", "--var SecureBoot=", 1, "no bytes; firmware holds no empty variable"},
    {"EmptyFile", "--var-file Setup=/dev/null", 1, "not a regular file"},
    {"UnknownNameWithoutGuid", "--var Other=00", 1, "write it as NAME:GUID"},
    {"BadGuid", "--var Other:8BE4DF61-93CA-11D2-AA0D=00", 1, "bad GUID"},
    {"GuidWithTail", "--var Other:8BE4DF61-93CA-11D2-AA0D-00E098032B8C0=00", 1, "bad GUID"},
    {"OverlongName", "--var $'\\xC1\\x93ecureBoot=01'", 1, "not UTF-8"},
    {"MissingVarFile", "--var-file Setup={DIR}/absent", 1,
     "cannot open {DIR}/absent: No such file or directory"},
    {"MissingImage", "--image {DIR}/absent.efi", 1, "image: cannot open"},
    {"MalformedImage", "--image {DIR}/short.efi", 1, "truncated image"},
    {"NotAnImage", "--image {DIR}/text.efi", 1, "no \"MZ\" DOS signature"},
    {"ImageADirectory", "--image {DIR}", 1, "Is a directory"},
    {"EfivarfsNotADirectory", "--efivarfs {DIR}/absent", 1,
     "cannot read directory {DIR}/absent: No such file or directory"},
    {"EfivarfsShortEntry", "--efivarfs {DIR}/efivars", 1,
     "shorter than the 4-byte attribute prefix"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, GateRunRefusal, ::testing::ValuesIn(BadCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// ------------------------------------------------------------ keys

TEST(GateRunKeys, NamesAndGuids) {
  // The part before the colon is the name and the rest the GUID, whose hex digits may be
  // lower-case.
  const gaterun::VariableKey K = gaterun::ParseKey("Boot0001:8be4df61-93ca-11d2-aa0d-00e098032b8c");
  EXPECT_EQ(K.Name, u"Boot0001");
  EXPECT_TRUE(GuidEquals(K.Guid, EfiGlobalVariableGuid));
  // The gate's own variables are known by name and need no GUID; a name such as Boot0001 does, as
  // the list below shows.
  EXPECT_TRUE(GuidEquals(gaterun::ParseKey("Setup").Guid, SetupVariableGuid));
  // The bytes C3 A9 are one UTF-8 character and must become the single unit U+00E9, not two.
  EXPECT_EQ(gaterun::ParseKey("Caf\xC3\xA9:8be4df61-93ca-11d2-aa0d-00e098032b8c").Name,
            u"Caf\u00E9");
  // In turn: an empty key, a GUID without a name, an unknown name without a GUID, a character
  // beyond U+FFFF, which would need two UTF-16 units, and a GUID in braces. The braces are refused
  // although the text report prints them, so a GUID copied from there has to lose them first.
  for (const char *Bad : {"", ":8be4df61-93ca-11d2-aa0d-00e098032b8c", "Boot0001",
                          "\xF0\x9F\x98\x80:8be4df61-93ca-11d2-aa0d-00e098032b8c",
                          "Boot0001:{8be4df61-93ca-11d2-aa0d-00e098032b8c}"})
    EXPECT_THROW(gaterun::ParseKey(Bad), gaterun::InputError) << Bad;
}

} // namespace
