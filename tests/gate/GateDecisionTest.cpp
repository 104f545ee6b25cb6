// SPDX-License-Identifier: MIT
// The gate's decision, run both through the real NetworkStackGate.efi (loaded
// by the image loader) and through the host build of the same sources. Each
// row gives the variables present, the status expected, whether the marker is
// installed and which variables are read, in order.
#include "gate/GateGuids.h"
#include "gate/GatePolicy.h"
#include "loader/ImageLoader.h"
#include "platform/ServiceTables.h"
#include "tests/support/FirmwareFixture.h"

#include <gmock/gmock.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAreArray;

// Checks the gate's decision by running it against simulated firmware and comparing what it did
// with a table. Each row is run for both builds: its variables go into the simulated store,
// StartGate enters the chosen build, and the recorded service calls, the handles and the returned
// status are compared with the row. The tests after the table look at what one row can't show,
// such as repeated starts, a failing install, a second loaded copy and the stored service tables.
// The image build is loaded once and shared, while the firmware state belongs to each test's
// fixture.
enum class Build { Image, Host };

// The image is read and loaded on the first call and then kept for the whole run, so one loaded
// copy is started many times. A test that needs a separate copy must load its own, as
// SecondLoadedCopyInstallsASecondHandle does.
const loader::LoadedImage &GateImage() {
  static const loader::LoadedImage Image(loader::ReadImageFile(NSG_GATE_IMAGE));
  return Image;
}

// Both ways in get the same image handle and system table, so a row's expectations hold for either
// build without change.
EFI_STATUS StartGate(Build B, sim::Firmware &Fw) {
  if (B == Build::Image)
    return GateImage().Start(Fw.ImageHandle(), Fw.SystemTable());
  return ModuleEntry(Fw.ImageHandle(), Fw.SystemTable());
}

// A Setup variable of Size bytes, all Fill, with the two deciding bytes set.
Bytes Setup(std::uint8_t PermitIfZero, std::uint8_t PermitIfOne, std::size_t Size = 4800,
            std::uint8_t Fill = 0) {
  // The size tests let a row ask for a variable too short to hold a deciding byte. With Size 0xC4B
  // the last index is 0xC4A, so byte 0xC44 is set and PermitIfOne is dropped.
  Bytes B(Size, Fill);
  if (Size > 0xC44)
    B[0xC44] = PermitIfZero;
  if (Size > 0xC4B)
    B[0xC4B] = PermitIfOne;
  return B;
}

// Only the first byte varies; rows that need another length or other tail bytes spell out their
// own Bytes.
Bytes Stack(std::uint8_t First) {
  return Bytes{First, 0, 0, 0, 0, 0, 0, 0};
}

struct GateCase {
  const char *Name;
  // An unset optional means the variable isn't in the store at all, which differs from Bytes{}, a
  // variable that is there with no data.
  std::optional<Bytes> SecureBoot;
  std::optional<Bytes> SetupVar;
  std::optional<Bytes> NetworkStack;
  EFI_STATUS Status;
  bool Installed;
  // The names in the order they are read. The list also shows where the decision stopped: one that
  // ends with Setup never asked for NetworkStackVar.
  std::vector<std::u16string> Reads;
};

// GoogleTest finds this overload by argument lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const GateCase &C, std::ostream *Os) {
  *Os << C.Name;
}
void PrintTo(Build B, std::ostream *Os) {
  *Os << (B == Build::Image ? "image" : "host build");
}

// These strings must stay above Cases: objects at namespace scope are initialised in order within
// a source file, and the rows copy them into Reads.
const std::u16string SB = u"SecureBoot";
const std::u16string SU = u"Setup";
const std::u16string NS = u"NetworkStackVar";
const std::nullopt_t Absent = std::nullopt;

// A row reads from left to right. In OffClosedByZero, SecureBoot 0 leads to Setup, where byte
// 0xC44 is 1 and not 0, and byte 0xC4B is 0 and not 1. So the gate closes with EFI_SUCCESS, no
// marker and no read of NetworkStackVar. With byte 0xC4B set to 1, as in
// OffPermitIfOneIsOneStackOne, the third read happens and its 1 installs the marker.
const GateCase Cases[] = {
    // Secure Boot on: Setup is never read, NetworkStackVar alone decides.
    {"SecureBootOnStackOne", Bytes{1}, Setup(1, 0), Stack(1), EFI_SUCCESS, true, {SB, NS}},
    {"SecureBootOnStackTwo", Bytes{1}, Setup(0, 0), Stack(2), EFI_UNSUPPORTED, false, {SB, NS}},
    {"SecureBootOnStackZero", Bytes{1}, Setup(0, 0), Stack(0), EFI_UNSUPPORTED, false, {SB, NS}},
    {"SecureBootOnStackAbsent", Bytes{1}, Setup(0, 0), Absent, EFI_UNSUPPORTED, false, {SB, NS}},
    {"SecureBootAnyNonZeroByte", Bytes{0x80}, Setup(1, 0), Stack(1), EFI_SUCCESS, true, {SB, NS}},
    {"SecureBootEmptyReadsAsOff", Bytes{}, Setup(1, 0), Stack(1), EFI_SUCCESS, false, {SB, SU}},
    // "SecureBoot" 2 bytes long: the read fails, so Setup decides.
    {"SecureBootTwoBytesSetupCloses",
     Bytes{1, 1},
     Setup(1, 0),
     Stack(1),
     EFI_SUCCESS,
     false,
     {SB, SU}},
    {"SecureBootTwoBytesSetupOpens",
     Bytes{1, 1},
     Setup(0, 0),
     Stack(1),
     EFI_SUCCESS,
     true,
     {SB, SU, NS}},
    // Secure Boot off or absent: the Setup bytes decide whether the stack is checked.
    {"OffPermitIfZeroIsZeroStackOne",
     Bytes{0},
     Setup(0, 7),
     Stack(1),
     EFI_SUCCESS,
     true,
     {SB, SU, NS}},
    {"OffPermitIfZeroIsZeroStackTwo",
     Bytes{0},
     Setup(0, 1),
     Stack(2),
     EFI_UNSUPPORTED,
     false,
     {SB, SU, NS}},
    {"OffPermitIfOneIsOneStackOne",
     Bytes{0},
     Setup(5, 1),
     Stack(1),
     EFI_SUCCESS,
     true,
     {SB, SU, NS}},
    {"OffPermitIfOneIsOneStackZero",
     Bytes{0},
     Setup(1, 1),
     Stack(0),
     EFI_UNSUPPORTED,
     false,
     {SB, SU, NS}},
    {"OffPermitIfOneIsOneStackAbsent",
     Bytes{0},
     Setup(1, 1),
     Absent,
     EFI_UNSUPPORTED,
     false,
     {SB, SU, NS}},
    {"OffClosedByZero", Bytes{0}, Setup(1, 0), Stack(1), EFI_SUCCESS, false, {SB, SU}},
    {"OffClosedByTwo", Bytes{0}, Setup(1, 2), Stack(1), EFI_SUCCESS, false, {SB, SU}},
    {"AbsentClosed", Absent, Setup(0xFF, 0), Stack(1), EFI_SUCCESS, false, {SB, SU}},
    {"AbsentOpen", Absent, Setup(0xFF, 1), Stack(1), EFI_SUCCESS, true, {SB, SU, NS}},
    // The exact offsets: every other byte of Setup set does not change the outcome.
    {"SetupOnesButPermitIfOne",
     Bytes{0},
     Setup(0xFF, 0, 4800, 0xFF),
     Stack(1),
     EFI_SUCCESS,
     false,
     {SB, SU}},
    {"SetupOnesWithPermitIfOne",
     Bytes{0},
     Setup(0xFF, 1, 4800, 0xFF),
     Stack(1),
     EFI_SUCCESS,
     true,
     {SB, SU, NS}},
    {"SetupOnesButPermitIfZero",
     Bytes{0},
     Setup(0, 0, 4800, 0xFF),
     Stack(1),
     EFI_SUCCESS,
     true,
     {SB, SU, NS}},
    // Failed or short reads are examined as zeros.
    {"SetupAbsentStackOne", Bytes{0}, Absent, Stack(1), EFI_SUCCESS, true, {SB, SU, NS}},
    {"SetupAbsentStackAbsent", Bytes{0}, Absent, Absent, EFI_UNSUPPORTED, false, {SB, SU, NS}},
    {"SetupTooLargeReadsAsZero",
     Bytes{0},
     Setup(1, 0, 4801),
     Stack(1),
     EFI_SUCCESS,
     true,
     {SB, SU, NS}},
    {"SetupShortBeforePermitIfZero",
     Bytes{0},
     Setup(1, 0, 0xC44, 0xFF),
     Stack(1),
     EFI_SUCCESS,
     true,
     {SB, SU, NS}},
    {"SetupShortBeforePermitIfOne",
     Bytes{0},
     Setup(1, 1, 0xC4B),
     Stack(1),
     EFI_SUCCESS,
     false,
     {SB, SU}},
    {"StackShortOneByte", Bytes{0}, Setup(0, 0), Bytes{1}, EFI_SUCCESS, true, {SB, SU, NS}},
    {"StackTooLargeReadsAsZero",
     Bytes{0},
     Setup(0, 0),
     Bytes(9, 1),
     EFI_UNSUPPORTED,
     false,
     {SB, SU, NS}},
    {"StackOtherBytesIgnored",
     Bytes{0},
     Setup(0, 0),
     Bytes{1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
     EFI_SUCCESS,
     true,
     {SB, SU, NS}},
    {"StackHighBitsMatter",
     Bytes{0},
     Setup(0, 0),
     Stack(0x81),
     EFI_UNSUPPORTED,
     false,
     {SB, SU, NS}},
};

struct Expected {
  const EFI_GUID *Guid;
  UINTN Size;
};

// A name other than the first two is held to NetworkStackVar's GUID and size; if it is a wrong
// name, the comparison of Reads fails as well.
Expected ReadOf(const std::u16string &Name) {
  if (Name == SB)
    return {&EfiGlobalVariableGuid, 1};
  if (Name == SU)
    return {&SetupVariableGuid, 4800};
  return {&NetworkStackVarGuid, 8};
}

class GateDecisionTest : public FirmwareTestWithParam<std::tuple<GateCase, Build>> {};

TEST_P(GateDecisionTest, MatchesTheDecisionTable) {
  const auto &[C, B] = GetParam();
  // Only the variables a row gives are stored, so an absent one is missing from the firmware's
  // point of view.
  if (C.SecureBoot)
    Fw.SetVariable(SB, EfiGlobalVariableGuid, *C.SecureBoot);
  if (C.SetupVar)
    Fw.SetVariable(SU, SetupVariableGuid, *C.SetupVar);
  if (C.NetworkStack)
    Fw.SetVariable(NS, NetworkStackVarGuid, *C.NetworkStack);

  EXPECT_EQ(StartGate(B, Fw), C.Status);

  std::vector<std::u16string> Reads;
  std::size_t Installs = 0;
  // Goes through the recorded calls, so a service other than the two named here fails the row even
  // when the outcome is right.
  for (const sim::CallRecord &Call : Fw.Calls()) {
    if (Call.Service == "GetVariable") {
      Reads.push_back(Call.VariableName);
      const Expected E = ReadOf(Call.VariableName);
      EXPECT_TRUE(GuidEquals(Call.Guid, *E.Guid)) << "vendor GUID of a read";
      // This is the buffer size the gate offers, not the variable's length. It is why a SecureBoot
      // of 2 bytes or a Setup of 4801 counts as a failed read.
      EXPECT_EQ(Call.RequestedSize, E.Size) << "bytes requested";
      EXPECT_FALSE(Call.AttributesRequested) << "Attributes must be NULL";
    } else if (Call.Service == "InstallProtocolInterface") {
      ++Installs;
      EXPECT_TRUE(GuidEquals(Call.Guid, NetworkStackGateProtocolGuid));
    } else {
      ADD_FAILURE() << "unexpected service " << Call.Service;
    }
  }
  // Order and number both count here: a repeated read or a swapped pair fails.
  EXPECT_THAT(Reads, ElementsAreArray(C.Reads));
  EXPECT_EQ(Installs, C.Installed ? 1u : 0u);

  const std::vector<EFI_HANDLE> Marked = Fw.HandlesWithProtocol(NetworkStackGateProtocolGuid);
  // ASSERT rather than EXPECT, because Marked[0] is used below and must exist.
  ASSERT_EQ(Marked.size(), C.Installed ? 1u : 0u);
  EXPECT_EQ(Fw.HandleCount(), Marked.size()) << "only the marker's new handle may appear";
  if (C.Installed) {
    // Starts out as its own address, which isn't null, so the null found afterwards must have been
    // written by HandleProtocol.
    VOID *Interface = &Interface;
    EXPECT_EQ(gBS->HandleProtocol(Marked[0], &NetworkStackGateProtocolGuid, &Interface),
              EFI_SUCCESS);
    EXPECT_EQ(Interface, nullptr) << "the marker carries a NULL interface";
  }
  EXPECT_EQ(Fw.Pool().Allocations, 0u) << "the gate allocates nothing";
}

// The suffix keeps the names of one row's two runs apart, for example SecureBootOnStackOne_Image
// and SecureBootOnStackOne_Host.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<GateCase, Build>> &Info) {
  return std::string(std::get<0>(Info.param).Name) +
         (std::get<1>(Info.param) == Build::Image ? "_Image" : "_Host");
}

INSTANTIATE_TEST_SUITE_P(Table, GateDecisionTest,
                         ::testing::Combine(::testing::ValuesIn(Cases),
                                            ::testing::Values(Build::Image, Build::Host)),
                         CaseName);

// ------------------------------------------------------------------------

class GateStartTest : public FirmwareTestWithParam<Build> {
protected:
  // The shortest way to an installed marker: with SecureBoot 1 no Setup variable is needed, and
  // NetworkStackVar 1 permits.
  void OpenGate() {
    Fw.SetVariable(SB, EfiGlobalVariableGuid, {1});
    Fw.SetVariable(NS, NetworkStackVarGuid, Stack(1));
  }
};

TEST_P(GateStartTest, InstallFailureStatusIsPassedBackUnchanged) {
  OpenGate();
  // The warning matters because EFI_ERROR is false for it: the top bit is clear. A gate that
  // passed back only error codes would pass the other three and fail on this one.
  for (EFI_STATUS Status : {EFI_OUT_OF_RESOURCES, EFI_INVALID_PARAMETER, EfiErrorCode(0x1234),
                            EFI_STATUS{4} /* a warning */}) {
    // Set anew before each start, so every status in the list is tried with the same open gate.
    Fw.FailInstallProtocol(Status);
    EXPECT_EQ(StartGate(GetParam(), Fw), Status);
    EXPECT_TRUE(Fw.HandlesWithProtocol(NetworkStackGateProtocolGuid).empty());
  }
}

TEST_P(GateStartTest, EachStartInstallsOnItsOwnNewHandle) {
  OpenGate();
  ASSERT_EQ(StartGate(GetParam(), Fw), EFI_SUCCESS);
  ASSERT_EQ(StartGate(GetParam(), Fw), EFI_SUCCESS);
  const std::vector<EFI_HANDLE> Marked = Fw.HandlesWithProtocol(NetworkStackGateProtocolGuid);
  ASSERT_EQ(Marked.size(), 2u);
  // The second start must not reuse the first one's handle, nor may the marker land on the image's
  // own.
  EXPECT_NE(Marked[0], Marked[1]);
  EXPECT_NE(Marked[0], Fw.ImageHandle());
}

TEST_P(GateStartTest, EachStartReadsTheVariablesAfresh) {
  OpenGate();
  ASSERT_EQ(StartGate(GetParam(), Fw), EFI_SUCCESS);
  // Closing the stack between the starts shows whether a value was kept from the first. The single
  // marker counted below is the one the first start left, which the refused start doesn't take
  // away.
  Fw.SetVariable(NS, NetworkStackVarGuid, Stack(0));
  EXPECT_EQ(StartGate(GetParam(), Fw), EFI_UNSUPPORTED);
  EXPECT_EQ(Fw.HandlesWithProtocol(NetworkStackGateProtocolGuid).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Builds, GateStartTest, ::testing::Values(Build::Image, Build::Host),
                         [](const auto &Info) {
                           return std::string(Info.param == Build::Image ? "Image" : "Host");
                         });

// A second copy of the image, as firmware would load for a second start.
TEST_F(FirmwareTest, SecondLoadedCopyInstallsASecondHandle) {
  Fw.SetVariable(SB, EfiGlobalVariableGuid, {1});
  Fw.SetVariable(NS, NetworkStackVarGuid, Stack(1));
  // Loaded apart from the shared GateImage, so the two starts run in two copies of the image
  // within one simulated firmware.
  const loader::LoadedImage Copy(loader::ReadImageFile(NSG_GATE_IMAGE));
  EXPECT_EQ(GateImage().Start(Fw.ImageHandle(), Fw.SystemTable()), EFI_SUCCESS);
  EXPECT_EQ(Copy.Start(Fw.ImageHandle(), Fw.SystemTable()), EFI_SUCCESS);
  EXPECT_EQ(Fw.HandlesWithProtocol(NetworkStackGateProtocolGuid).size(), 2u);
}

// The host build's entry point stores the three tables before the policy runs.
TEST_F(FirmwareTest, HostEntryStoresTheServiceTables) {
  // Cleared first, so that the comparisons below can hold only if the entry point set the pointers
  // itself.
  gST = nullptr;
  gBS = nullptr;
  gRT = nullptr;
  // With no variables set the decision runs to its end: SecureBoot reads as 0, Setup byte 0xC44 as
  // 0, which permits, and NetworkStackVar as 0, which isn't 1.
  EXPECT_EQ(ModuleEntry(Fw.ImageHandle(), Fw.SystemTable()), EFI_UNSUPPORTED);
  EXPECT_EQ(gST, Fw.SystemTable());
  EXPECT_EQ(gBS, Fw.SystemTable()->BootServices);
  EXPECT_EQ(gRT, Fw.SystemTable()->RuntimeServices);
}

} // namespace
