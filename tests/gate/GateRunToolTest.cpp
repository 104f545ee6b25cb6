// gate-run as a user runs it: the program, its options and its JSON, with the
// real image. Rows of the decision table through the tool, then bad input.
#include "host/ImageLoader.h"
#include "tools/gate-run/VariableStore.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;

struct Outcome {
  int Exit;
  std::string Out;
  std::string Err;
};

std::string Slurp(const fs::path &P) {
  std::ifstream In(P, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void Write(const fs::path &P, const Bytes &B) {
  std::ofstream Out(P, std::ios::binary);
  Out.write(reinterpret_cast<const char *>(B.data()), static_cast<std::streamsize>(B.size()));
}

Bytes SetupBytes(std::uint8_t PermitIfZero, std::uint8_t PermitIfOne) {
  Bytes B(4800, 0);
  B[0xC44] = PermitIfZero;
  B[0xC4B] = PermitIfOne;
  return B;
}

class GateRunTool : public ::testing::Test {
protected:
  void SetUp() override {
    std::string Name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(Name.begin(), Name.end(), '/', '_');
    Dir = fs::temp_directory_path() / ("gate-run-test-" + std::to_string(getpid()) + "-" + Name);
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  // Files the row's arguments name as {DIR}/... are made here first.
  Outcome Run(const std::string &Args) {
    std::string Expanded = Args;
    for (std::size_t At; (At = Expanded.find("{DIR}")) != std::string::npos;)
      Expanded.replace(At, 5, Dir.string());
    const std::string Command = std::string(NSG_GATE_RUN) + " " + Expanded + " >" +
                                (Dir / "stdout").string() + " 2>" + (Dir / "stderr").string();
    const int Raw = std::system(Command.c_str());
    Outcome O;
    O.Exit = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : 128 + WTERMSIG(Raw);
    O.Out = Slurp(Dir / "stdout");
    O.Err = Slurp(Dir / "stderr");
    return O;
  }

  fs::path Dir;
};

// ------------------------------------------------------------ decisions

struct ToolCase {
  const char *Name;
  std::string Args;
  std::vector<std::pair<std::string, Bytes>> Files; // made in {DIR} first
  const char *Status;
  const char *StatusName;
  bool Installed;
  std::vector<std::string> Reads;
};

class GateRunDecision : public GateRunTool, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(GateRunDecision, ReportsTheDriversDecision) {
  const ToolCase &C = GetParam();
  for (const auto &[Name, Content] : C.Files) {
    fs::create_directories((Dir / Name).parent_path());
    Write(Dir / Name, Content);
  }
  const Outcome O = Run("--json " + C.Args);
  ASSERT_EQ(O.Exit, 0) << O.Err;
  EXPECT_EQ(O.Err, "");
  const nlohmann::json J = nlohmann::json::parse(O.Out);
  EXPECT_EQ(J.at("status"), C.Status);
  EXPECT_EQ(J.at("status_name"), C.StatusName);
  EXPECT_EQ(J.at("installed"), C.Installed);
  EXPECT_EQ(J.at("reads").get<std::vector<std::string>>(), C.Reads);
  EXPECT_EQ(J.at("handle").is_null(), !C.Installed);
}

// efivarfs files: 4 attribute bytes, then the data.
Bytes Efivar(Bytes Data) {
  Bytes B{0x07, 0, 0, 0};
  B.insert(B.end(), Data.begin(), Data.end());
  return B;
}

const ToolCase ToolCases[] = {
    {"DefaultStore",
     "",
     {},
     "0x0000000000000000",
     "EFI_SUCCESS",
     true,
     {"SecureBoot", "Setup", "NetworkStackVar"}},
    {"SecureBootOn",
     "--var SecureBoot=01",
     {},
     "0x0000000000000000",
     "EFI_SUCCESS",
     true,
     {"SecureBoot", "NetworkStackVar"}},
    {"SecureBootOnStackTwo",
     "--var SecureBoot=01 --var NetworkStackVar=0200000000000000",
     {},
     "0x8000000000000003",
     "EFI_UNSUPPORTED",
     false,
     {"SecureBoot", "NetworkStackVar"}},
    {"SecureBootOnStackAbsent",
     "--var SecureBoot=01 --no-var NetworkStackVar",
     {},
     "0x8000000000000003",
     "EFI_UNSUPPORTED",
     false,
     {"SecureBoot", "NetworkStackVar"}},
    {"SecureBootTwoBytesSetupCloses",
     "--var SecureBoot=0101 --var-file Setup={DIR}/setup",
     {{"setup", SetupBytes(1, 0)}},
     "0x0000000000000000",
     "EFI_SUCCESS",
     false,
     {"SecureBoot", "Setup"}},
    {"PermitIfZeroIsZero",
     "--var-file Setup={DIR}/setup --var NetworkStackVar=01",
     {{"setup", SetupBytes(0, 9)}},
     "0x0000000000000000",
     "EFI_SUCCESS",
     true,
     {"SecureBoot", "Setup", "NetworkStackVar"}},
    {"PermitIfOneStackZero",
     "--var-file Setup={DIR}/setup --var NetworkStackVar=00",
     {{"setup", SetupBytes(1, 1)}},
     "0x8000000000000003",
     "EFI_UNSUPPORTED",
     false,
     {"SecureBoot", "Setup", "NetworkStackVar"}},
    {"SetupCloses",
     "--var-file Setup={DIR}/setup",
     {{"setup", SetupBytes(1, 2)}},
     "0x0000000000000000",
     "EFI_SUCCESS",
     false,
     {"SecureBoot", "Setup"}},
    {"AllAbsentButStack",
     "--no-var SecureBoot --no-var Setup",
     {},
     "0x0000000000000000",
     "EFI_SUCCESS",
     true,
     {"SecureBoot", "Setup", "NetworkStackVar"}},
    {"Efivarfs",
     "--efivarfs {DIR}/efivars",
     {{"efivars/SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c", Efivar({1})},
      {"efivars/NetworkStackVar-d1405d16-7afc-4695-bb12-41459d3695a2", Efivar({1, 0, 0, 0})},
      {"efivars/not-a-variable", {}}},
     "0x0000000000000000",
     "EFI_SUCCESS",
     true,
     {"SecureBoot", "NetworkStackVar"}},
    {"EfivarfsWithoutTheGateVariables",
     "--efivarfs {DIR}/efivars",
     {{"efivars/Boot0000-8be4df61-93ca-11d2-aa0d-00e098032b8c", Efivar({1, 2, 3})}},
     "0x8000000000000003",
     "EFI_UNSUPPORTED",
     false,
     {"SecureBoot", "Setup", "NetworkStackVar"}},
    {"EfivarfsEdited",
     "--efivarfs {DIR}/efivars --var NetworkStackVar=02",
     {{"efivars/SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c", Efivar({1})},
      {"efivars/NetworkStackVar-d1405d16-7afc-4695-bb12-41459d3695a2", Efivar({1})}},
     "0x8000000000000003",
     "EFI_UNSUPPORTED",
     false,
     {"SecureBoot", "NetworkStackVar"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, GateRunDecision, ::testing::ValuesIn(ToolCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST_F(GateRunTool, JsonShowsTheExaminedBytes) {
  Write(Dir / "setup", SetupBytes(3, 1));
  const Outcome O = Run("--json --var-file Setup=" + (Dir / "setup").string());
  ASSERT_EQ(O.Exit, 0) << O.Err;
  const nlohmann::json J = nlohmann::json::parse(O.Out);
  const nlohmann::json &SetupRead = J.at("variables").at(1);
  EXPECT_EQ(SetupRead.at("name"), "Setup");
  EXPECT_EQ(SetupRead.at("guid"), "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");
  EXPECT_EQ(SetupRead.at("size"), 4800);
  EXPECT_EQ(SetupRead.at("examined").at(0).at("offset"), 0xC44);
  EXPECT_EQ(SetupRead.at("examined").at(0).at("value"), 3);
  EXPECT_EQ(SetupRead.at("examined").at(1).at("offset"), 0xC4B);
  EXPECT_EQ(SetupRead.at("examined").at(1).at("value"), 1);
  EXPECT_EQ(J.at("path").size(), 3u);
  EXPECT_EQ(J.at("handle"), 1);
}

TEST_F(GateRunTool, TextReportNamesStatusAndMarker) {
  const Outcome O = Run("--var SecureBoot=01 --var NetworkStackVar=02");
  ASSERT_EQ(O.Exit, 0) << O.Err;
  EXPECT_THAT(O.Out,
              HasSubstr("1. SecureBoot {8BE4DF61-93CA-11D2-AA0D-00E098032B8C}: EFI_SUCCESS"));
  EXPECT_THAT(O.Out, HasSubstr("2. NetworkStackVar"));
  EXPECT_THAT(O.Out, ::testing::Not(HasSubstr("Setup {")));
  EXPECT_THAT(O.Out, HasSubstr("marker: not installed"));
  EXPECT_THAT(O.Out, HasSubstr("status: 0x8000000000000003 EFI_UNSUPPORTED"));
}

// ------------------------------------------------------------ bad input

struct BadCase {
  const char *Name;
  std::string Args;
  const char *Message; // part of what stderr must say
};

class GateRunRefusal : public GateRunTool, public ::testing::WithParamInterface<BadCase> {};

TEST_P(GateRunRefusal, ExitsNonZeroWithAMessage) {
  const BadCase &C = GetParam();
  // A truncated copy of the real image, a text file and an efivarfs entry
  // without its attributes.
  const Bytes Image = sim::ReadImageFile(NSG_GATE_IMAGE);
  Write(Dir / "short.efi", Bytes(Image.begin(), Image.begin() + Image.size() / 2));
  fs::create_directories(Dir / "efivars");
  Write(Dir / "efivars" / "SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c", {7, 0});
  Write(Dir / "text.efi", Bytes(100, 'x'));

  const Outcome O = Run(C.Args);
  EXPECT_NE(O.Exit, 0);
  EXPECT_THAT(O.Err, HasSubstr(C.Message));
  EXPECT_EQ(O.Out, "");
}

const BadCase BadCases[] = {
    {"UnknownOption", "--frobnicate", "--frobnicate"},
    {"OddHex", "--var SecureBoot=1", "odd number of digits"},
    {"NotHex", "--var SecureBoot=0g", "\"0g\" is not a byte"},
    {"NoValue", "--var SecureBoot", "expected NAME=VALUE"},
    {"UnknownNameWithoutGuid", "--var Other=00", "write it as NAME:GUID"},
    {"BadGuid", "--var Other:8BE4DF61-93CA-11D2-AA0D=00", "bad GUID"},
    {"MissingVarFile", "--var-file Setup={DIR}/absent", "cannot read variable file"},
    {"MissingImage", "--image {DIR}/absent.efi", "cannot open image"},
    {"MalformedImage", "--image {DIR}/short.efi", "truncated image"},
    {"NotAnImage", "--image {DIR}/text.efi", "no \"MZ\" DOS signature"},
    {"EfivarfsNotADirectory", "--efivarfs {DIR}/absent", "not a directory"},
    {"EfivarfsShortEntry", "--efivarfs {DIR}/efivars", "shorter than its 4 attribute bytes"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, GateRunRefusal, ::testing::ValuesIn(BadCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// ------------------------------------------------------------ text forms

TEST(GateRunText, GuidsAndKeys) {
  const EFI_GUID G = gaterun::ParseGuid("8be4df61-93ca-11d2-aa0d-00e098032b8c");
  EXPECT_TRUE(GuidEquals(G, EfiGlobalVariableGuid));
  EXPECT_EQ(gaterun::GuidText(G), "8BE4DF61-93CA-11D2-AA0D-00E098032B8C");
  for (const char *Bad :
       {"8be4df61-93ca-11d2-aa0d-00e098032b8", "{8be4df61-93ca-11d2-aa0d-00e098032b8c}",
        "8be4df61+93ca-11d2-aa0d-00e098032b8c", "8be4df6x-93ca-11d2-aa0d-00e098032b8c"})
    EXPECT_THROW(gaterun::ParseGuid(Bad), gaterun::InputError) << Bad;

  const gaterun::VariableKey K = gaterun::ParseKey("Boot0001:8BE4DF61-93CA-11D2-AA0D-00E098032B8C");
  EXPECT_EQ(K.Name, u"Boot0001");
  EXPECT_TRUE(GuidEquals(K.Guid, EfiGlobalVariableGuid));
  EXPECT_EQ(gaterun::ParseHex("00aBFf"), (Bytes{0x00, 0xAB, 0xFF}));
  EXPECT_EQ(gaterun::ParseHex(""), Bytes{});
  EXPECT_EQ(gaterun::Utf8ToUcs2("Caf\xC3\xA9"), u"Caf\u00E9");
  EXPECT_THROW(gaterun::Utf8ToUcs2("\xF0\x9F\x98\x80"), gaterun::InputError);
}

} // namespace
