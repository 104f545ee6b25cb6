// SPDX-License-Identifier: MIT
// The simulator's services as an image sees them: through gRT and gBS.
#include "tests/support/FirmwareFixture.h"

#include "platform/ServiceTables.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Exercises the simulated firmware by calling through gRT, gBS and gST as an image would, then
// checks the effects on the fixture's Fw object: its call log, variables, pool counters and
// handles. GetVariable and the allocation fault plans are driven by case tables, the other
// services by single tests. Tests that cause bad frees or allocations of another memory type on
// purpose record the number in ExpectedBadFrees or ExpectedOtherTypeAllocations.
constexpr EFI_GUID VendorA = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
// Differs from VendorA in the last byte only, so a lookup that compared less than the whole GUID
// would find the wrong vendor's variable.
constexpr EFI_GUID VendorB = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 9}};
constexpr EFI_GUID ProtocolA = {0xAAAAAAAA, 0x1, 0x2, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr EFI_GUID ProtocolB = {0xBBBBBBBB, 0x1, 0x2, {0, 0, 0, 0, 0, 0, 0, 2}};

// ---------------------------------------------------------------- variables

struct GetVariableCase {
  const char *Name;
  const CHAR16 *VariableName; // nullptr: pass NULL
  const EFI_GUID *Guid;       // nullptr: pass NULL
  bool PassSize;
  UINTN SizeIn;
  bool PassData;
  EFI_STATUS Status;
  // Checked even when no size pointer is passed; the test's own variable then keeps SizeIn, as in
  // NullSize, where 8 stays 8.
  UINTN SizeOut;
  std::vector<std::uint8_t> DataOut; // the first bytes of the buffer afterwards
  // A case that leaves this out expects the service not to write the attributes at all.
  UINT32 AttributesOut = Untouched;

  // Must equal the value the test gives Attributes before the call, or the cases relying on the
  // default would fail.
  static constexpr UINT32 Untouched = 0xFFFFFFFF;
};

class GetVariableTest : public FirmwareTestWithParam<GetVariableCase> {};

// Makes one call with the case's arguments. Buffer, size and attributes hold known values
// beforehand, so both an unwanted write and a missing one show up in the comparisons.
TEST_P(GetVariableTest, FollowsUefiSemantics) {
  const GetVariableCase &C = GetParam();
  Fw.SetVariable(u"Three", VendorA, {0x10, 0x20, 0x30}, 0x7);
  // No attributes are given here; the EmptyVariable case expects boot service and runtime access
  // as the default.
  Fw.SetVariable(u"Empty", VendorA, {});

  std::array<std::uint8_t, 8> Buffer;
  // The filler shows how far the service wrote: Found expects 0xEE right after its three data
  // bytes.
  Buffer.fill(0xEE);
  UINTN Size = C.SizeIn;
  UINT32 Attributes = 0xFFFFFFFF;
  EFI_STATUS Status =
      gRT->GetVariable(C.VariableName, C.Guid, &Attributes, C.PassSize ? &Size : nullptr,
                       C.PassData ? Buffer.data() : nullptr);
  EXPECT_EQ(Status, C.Status);
  EXPECT_EQ(Size, C.SizeOut);
  // Compares only as many bytes as DataOut lists, so an empty list checks nothing and a list may
  // have at most the buffer's eight entries.
  EXPECT_TRUE(std::equal(C.DataOut.begin(), C.DataOut.end(), Buffer.begin()));
  EXPECT_EQ(Attributes, C.AttributesOut);

  // The two Fw.SetVariable calls above are not logged, while the GetVariable call is, even when it
  // is refused.
  ASSERT_EQ(Fw.Calls().size(), 1u);
  EXPECT_EQ(Fw.Calls()[0].Service, "GetVariable");
  EXPECT_EQ(Fw.Calls()[0].Status, C.Status);
}

// The size is rewritten on success (8 becomes 3) and when the buffer is too small (2 or 0 becomes
// 3), but kept for a missing variable or a bad argument. Null data is accepted as a size query
// while the size is too small; with 8 bytes, enough for the value, it becomes an invalid
// parameter.
const GetVariableCase GetVariableCases[] = {
    {"Found", u"Three", &VendorA, true, 8, true, EFI_SUCCESS, 3, {0x10, 0x20, 0x30, 0xEE}, 0x7},
    {"ExactSize", u"Three", &VendorA, true, 3, true, EFI_SUCCESS, 3, {0x10, 0x20, 0x30, 0xEE}, 0x7},
    {"TooSmallKeepsData",
     u"Three",
     &VendorA,
     true,
     2,
     true,
     EFI_BUFFER_TOO_SMALL,
     3,
     {0xEE, 0xEE, 0xEE}},
    {"SizeQueryWithoutData", u"Three", &VendorA, true, 0, false, EFI_BUFFER_TOO_SMALL, 3, {}},
    {"OtherVendor", u"Three", &VendorB, true, 8, true, EFI_NOT_FOUND, 8, {0xEE}},
    {"Absent", u"Four", &VendorA, true, 8, true, EFI_NOT_FOUND, 8, {0xEE}},
    {"CaseMatters", u"three", &VendorA, true, 8, true, EFI_NOT_FOUND, 8, {0xEE}},
    {"EmptyVariable",
     u"Empty",
     &VendorA,
     true,
     8,
     true,
     EFI_SUCCESS,
     0,
     {0xEE},
     EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS},
    {"NullName", nullptr, &VendorA, true, 8, true, EFI_INVALID_PARAMETER, 8, {0xEE}},
    {"NullGuid", u"Three", nullptr, true, 8, true, EFI_INVALID_PARAMETER, 8, {0xEE}},
    {"NullSize", u"Three", &VendorA, false, 8, true, EFI_INVALID_PARAMETER, 8, {0xEE}},
    {"NullDataLargeEnough", u"Three", &VendorA, true, 8, false, EFI_INVALID_PARAMETER, 8, {}},
};

INSTANTIATE_TEST_SUITE_P(Store, GetVariableTest, ::testing::ValuesIn(GetVariableCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

using SimulatorTest = FirmwareTest;

// Reads a missing variable, then a present one. The failed read must be logged too, with no data,
// and ahead of the successful one.
TEST_F(SimulatorTest, CallLogKeepsReadsInOrderWithReturnedBytes) {
  Fw.SetVariable(u"B", VendorA, {9});
  std::uint8_t Byte = 0;
  UINTN Size = 1;
  gRT->GetVariable(u"A", &VendorA, nullptr, &Size, &Byte);
  // The size is both input and output, so it is set again instead of relying on what the failed
  // read left.
  Size = 1;
  gRT->GetVariable(u"B", &VendorA, nullptr, &Size, &Byte);

  const auto &Calls = Fw.Calls();
  ASSERT_EQ(Calls.size(), 2u);
  EXPECT_EQ(Calls[0].VariableName, u"A");
  EXPECT_EQ(Calls[0].Status, EFI_NOT_FOUND);
  EXPECT_TRUE(Calls[0].Data.empty());
  EXPECT_EQ(Calls[1].VariableName, u"B");
  EXPECT_EQ(Calls[1].Status, EFI_SUCCESS);
  EXPECT_EQ(Calls[1].Data, std::vector<std::uint8_t>{9});
  EXPECT_EQ(Calls[1].RequestedSize, 1u);
  EXPECT_TRUE(GuidEquals(Calls[1].Guid, VendorA));
  Fw.ClearCalls();
  EXPECT_TRUE(Fw.Calls().empty());
}

// Writing {1, 2} and then one byte leaves a single variable holding {1}: a second write replaces
// the value, neither adding to it nor creating a duplicate.
TEST_F(SimulatorTest, SetVariableServiceReplacesAndDeletes) {
  const std::uint8_t One[] = {1, 2};
  EXPECT_EQ(gRT->SetVariable(u"V", &VendorA, EFI_VARIABLE_BOOTSERVICE_ACCESS, 2, One), EFI_SUCCESS);
  EXPECT_EQ(gRT->SetVariable(u"V", &VendorA, EFI_VARIABLE_BOOTSERVICE_ACCESS, 1, One), EFI_SUCCESS);
  ASSERT_EQ(Fw.Variables().size(), 1u);
  EXPECT_EQ(Fw.Variables()[0].Data, std::vector<std::uint8_t>{1});
  // Size zero with no attributes deletes the variable, so repeating the call finds nothing to
  // delete.
  EXPECT_EQ(gRT->SetVariable(u"V", &VendorA, 0, 0, nullptr), EFI_SUCCESS);
  EXPECT_TRUE(Fw.Variables().empty());
  EXPECT_EQ(gRT->SetVariable(u"V", &VendorA, 0, 0, nullptr), EFI_NOT_FOUND);
  EXPECT_EQ(gRT->SetVariable(u"", &VendorA, EFI_VARIABLE_BOOTSERVICE_ACCESS, 1, One),
            EFI_INVALID_PARAMETER);
  // Null data is refused here because the size is 1; the deletions above pass null with size 0.
  EXPECT_EQ(gRT->SetVariable(u"V", &VendorA, EFI_VARIABLE_BOOTSERVICE_ACCESS, 1, nullptr),
            EFI_INVALID_PARAMETER);
}

// --------------------------------------------------------------------- pool

TEST_F(SimulatorTest, PoolCountsLiveBlocksAndBytes) {
  VOID *A = nullptr;
  VOID *B = nullptr;
  ASSERT_EQ(gBS->AllocatePool(EfiBootServicesData, 10, &A), EFI_SUCCESS);
  // A zero-byte request still succeeds and gets a block of its own, adding one to LiveBlocks and
  // nothing to LiveBytes.
  ASSERT_EQ(gBS->AllocatePool(EfiBootServicesData, 0, &B), EFI_SUCCESS);
  EXPECT_NE(A, B);
  EXPECT_EQ(Fw.Pool().LiveBlocks, 2u);
  EXPECT_EQ(Fw.Pool().LiveBytes, 10u);
  EXPECT_EQ(Fw.BlockSize(A), 10u);
  EXPECT_TRUE(Fw.IsLiveBlock(B));
  // Fresh pool memory is not zero, so code that forgets to clear it shows.
  EXPECT_EQ(static_cast<std::uint8_t *>(A)[9], 0xA5);
  EXPECT_EQ(gBS->FreePool(A), EFI_SUCCESS);
  EXPECT_EQ(gBS->FreePool(B), EFI_SUCCESS);
  EXPECT_EQ(Fw.Pool().LiveBlocks, 0u);
  EXPECT_EQ(Fw.Pool().LiveBytes, 0u);
  // Allocations is a running total: it stays at 2 while the frees bring the live counts back to
  // zero.
  EXPECT_EQ(Fw.Pool().Allocations, 2u);
  EXPECT_FALSE(Fw.IsLiveBlock(A));
}

// A refused free returns a status and raises BadFrees instead of ending the test, so the three
// calls below add up to 3.
TEST_F(SimulatorTest, BadFreesAreCountedAndRefused) {
  VOID *A = nullptr;
  ASSERT_EQ(gBS->AllocatePool(EfiBootServicesData, 4, &A), EFI_SUCCESS);
  ASSERT_EQ(gBS->FreePool(A), EFI_SUCCESS);
  int Local = 0;
  EXPECT_EQ(gBS->FreePool(A), EFI_INVALID_PARAMETER);      // double free
  EXPECT_EQ(gBS->FreePool(&Local), EFI_INVALID_PARAMETER); // not from the pool
  EXPECT_EQ(gBS->FreePool(nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Fw.Pool().BadFrees, 3u);
  // Marks the three bad frees as intended by this test.
  ExpectedBadFrees = 3;
}

TEST_F(SimulatorTest, InvalidAllocationArgumentsAreRefusedUnnumbered) {
  VOID *A = nullptr;
  EXPECT_EQ(gBS->AllocatePool(EfiBootServicesData, 4, nullptr), EFI_INVALID_PARAMETER);
  // 99 is not a defined memory type. The result pointer must stay null after the refusal.
  EXPECT_EQ(gBS->AllocatePool(static_cast<EFI_MEMORY_TYPE>(99), 4, &A), EFI_INVALID_PARAMETER);
  EXPECT_EQ(A, nullptr);
  // Calls refused for their arguments take no number, so they cannot shift which allocation a
  // fault plan hits.
  EXPECT_EQ(Fw.AllocationsSinceFaultPlan(), 0u);
  // EfiLoaderData is a valid type and succeeds, but is counted separately from the
  // EfiBootServicesData requests used elsewhere.
  ASSERT_EQ(gBS->AllocatePool(EfiLoaderData, 4, &A), EFI_SUCCESS);
  EXPECT_EQ(Fw.Pool().OtherTypeAllocations, 1u);
  gBS->FreePool(A);
  ExpectedOtherTypeAllocations = 1;
}

struct FaultCase {
  const char *Name;
  // Number refuses just the N-th allocation, counted from 1; After lets N through and refuses the
  // later ones; Cleared sets a plan and withdraws it, ignoring N.
  enum { Number, After, Cleared } Plan;
  std::size_t N;
  std::vector<bool> Succeeds; // one entry per allocation after the plan is set
};

class PoolFaultTest : public FirmwareTestWithParam<FaultCase> {};

// Sets the plan, makes one allocation per entry of Succeeds and compares each outcome, then checks
// that the simulator's counters agree with the outcomes seen.
TEST_P(PoolFaultTest, RefusesExactlyThePlannedAllocations) {
  const FaultCase &C = GetParam();
  // Allocations before the plan do not count towards it.
  VOID *Before = nullptr;
  // This block stays live until the end, which is why the live count below is one more than the
  // kept blocks.
  ASSERT_EQ(gBS->AllocatePool(EfiBootServicesData, 1, &Before), EFI_SUCCESS);
  if (C.Plan == FaultCase::Number)
    Fw.FailAllocationNumber(C.N);
  else if (C.Plan == FaultCase::After)
    Fw.FailAllocationsAfter(C.N);
  else {
    // This plan alone would refuse every allocation, so the successes expected by the Cleared case
    // show that it was really withdrawn.
    Fw.FailAllocationsAfter(0);
    Fw.ClearAllocationFaults();
  }
  EXPECT_EQ(Fw.AllocationsSinceFaultPlan(), 0u);

  std::vector<VOID *> Kept;
  std::size_t Refused = 0;
  for (std::size_t I = 0; I < C.Succeeds.size(); ++I) {
    // A non-null marker that is compared but never dereferenced. Starting from null would hide a
    // refused allocation that wrote null to the result.
    VOID *Sentinel = reinterpret_cast<VOID *>(std::uintptr_t{0x1234});
    VOID *P = Sentinel;
    EFI_STATUS Status = gBS->AllocatePool(EfiBootServicesData, 16, &P);
    if (C.Succeeds[I]) {
      EXPECT_EQ(Status, EFI_SUCCESS) << "allocation " << I + 1;
      EXPECT_NE(P, Sentinel);
      Kept.push_back(P);
    } else {
      EXPECT_EQ(Status, EFI_OUT_OF_RESOURCES) << "allocation " << I + 1;
      EXPECT_EQ(P, Sentinel) << "a refused allocation wrote the result";
      ++Refused;
    }
  }
  // Refused allocations are numbered as well. SecondOnly makes four requests and loses one: the
  // count is 4, FailedAllocations is 1, and three kept blocks plus Before give 4 live blocks.
  EXPECT_EQ(Fw.AllocationsSinceFaultPlan(), C.Succeeds.size());
  EXPECT_EQ(Fw.Pool().FailedAllocations, Refused);
  EXPECT_EQ(Fw.Pool().LiveBlocks, Kept.size() + 1);
  for (VOID *P : Kept)
    gBS->FreePool(P);
  gBS->FreePool(Before);
}

// Numbering from 1 means that Number with 0 matches no allocation, whereas After with 0 refuses
// from the first one on.
const FaultCase FaultCases[] = {
    {"SecondOnly", FaultCase::Number, 2, {true, false, true, true}},
    {"FirstOnly", FaultCase::Number, 1, {false, true}},
    {"NumberZeroFailsNone", FaultCase::Number, 0, {true, true}},
    {"AfterTwo", FaultCase::After, 2, {true, true, false, false}},
    {"AfterZero", FaultCase::After, 0, {false, false}},
    {"Cleared", FaultCase::Cleared, 0, {true, true, true}},
};

INSTANTIATE_TEST_SUITE_P(Plans, PoolFaultTest, ::testing::ValuesIn(FaultCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// If the second plan kept the old numbering, B would be number 2 and be refused. With the restart
// B is number 1 and succeeds, and C is the one refused.
TEST_F(SimulatorTest, NewPlanRestartsNumbering) {
  Fw.FailAllocationNumber(2);
  VOID *A = nullptr;
  ASSERT_EQ(gBS->AllocatePool(EfiBootServicesData, 1, &A), EFI_SUCCESS);
  Fw.FailAllocationNumber(2); // the next allocation is number 1 again
  VOID *B = nullptr;
  EXPECT_EQ(gBS->AllocatePool(EfiBootServicesData, 1, &B), EFI_SUCCESS);
  VOID *C = nullptr;
  EXPECT_EQ(gBS->AllocatePool(EfiBootServicesData, 1, &C), EFI_OUT_OF_RESOURCES);
  gBS->FreePool(A);
  gBS->FreePool(B);
}

// ---------------------------------------------------------- handle database

TEST_F(SimulatorTest, InstallOnNullHandleCreatesNewHandles) {
  // A null handle asks for a new one, which the service writes back through the pointer.
  EFI_HANDLE First = nullptr;
  EFI_HANDLE Second = nullptr;
  ASSERT_EQ(gBS->InstallProtocolInterface(&First, &ProtocolA, EFI_NATIVE_INTERFACE, nullptr),
            EFI_SUCCESS);
  ASSERT_EQ(gBS->InstallProtocolInterface(&Second, &ProtocolA, EFI_NATIVE_INTERFACE, nullptr),
            EFI_SUCCESS);
  EXPECT_NE(First, nullptr);
  EXPECT_NE(First, Second);
  // ElementsAre also checks the order, so handles must be listed in the order they were created.
  EXPECT_THAT(Fw.HandlesWithProtocol(ProtocolA), ::testing::ElementsAre(First, Second));
  EXPECT_TRUE(Fw.HandlesWithProtocol(ProtocolB).empty());
  EXPECT_EQ(Fw.HandleCount(), 2u);
  ASSERT_EQ(Fw.Calls().size(), 2u);
  // The log holds the handle as it is after the call, not the null that was passed in.
  EXPECT_EQ(Fw.Calls()[1].Handle, Second);
}

TEST_F(SimulatorTest, SameProtocolTwiceOnOneHandleIsRefused) {
  int Interface = 0;
  EFI_HANDLE H = nullptr;
  ASSERT_EQ(gBS->InstallProtocolInterface(&H, &ProtocolA, EFI_NATIVE_INTERFACE, &Interface),
            EFI_SUCCESS);
  // Works on a copy, so that a call which replaced the handle would show when the two are compared
  // below.
  EFI_HANDLE Same = H;
  // The interface pointer differs from the first install, so the refusal depends on the protocol
  // GUID alone.
  EXPECT_EQ(gBS->InstallProtocolInterface(&Same, &ProtocolA, EFI_NATIVE_INTERFACE, nullptr),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(gBS->InstallProtocolInterface(&Same, &ProtocolB, EFI_NATIVE_INTERFACE, nullptr),
            EFI_SUCCESS);
  EXPECT_EQ(Same, H);
  EXPECT_EQ(Fw.HandleCount(), 1u);

  VOID *Found = nullptr;
  EXPECT_EQ(gBS->HandleProtocol(H, &ProtocolA, &Found), EFI_SUCCESS);
  EXPECT_EQ(Found, &Interface);
  EXPECT_EQ(gBS->LocateProtocol(&ProtocolA, nullptr, &Found), EFI_SUCCESS);
  EXPECT_EQ(Found, &Interface);
}

TEST_F(SimulatorTest, InstallRefusesBadArguments) {
  int NotAHandle = 0;
  // A non-null value must be a handle the simulator created; the address of a local variable is
  // not one.
  EFI_HANDLE Bogus = &NotAHandle;
  EXPECT_EQ(gBS->InstallProtocolInterface(&Bogus, &ProtocolA, EFI_NATIVE_INTERFACE, nullptr),
            EFI_INVALID_PARAMETER);
  EFI_HANDLE H = nullptr;
  EXPECT_EQ(gBS->InstallProtocolInterface(nullptr, &ProtocolA, EFI_NATIVE_INTERFACE, nullptr),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(gBS->InstallProtocolInterface(&H, nullptr, EFI_NATIVE_INTERFACE, nullptr),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(
      gBS->InstallProtocolInterface(&H, &ProtocolA, static_cast<EFI_INTERFACE_TYPE>(1), nullptr),
      EFI_INVALID_PARAMETER);
  // The refused calls must leave no trace: H is not written and no handle is created.
  EXPECT_EQ(H, nullptr);
  EXPECT_EQ(Fw.HandleCount(), 0u);
}

// While the failure is injected, an otherwise valid install returns the given status, leaves H
// null and adds nothing to the handle list.
TEST_F(SimulatorTest, InjectedInstallFailureInstallsNothing) {
  Fw.FailInstallProtocol(EFI_OUT_OF_RESOURCES);
  EFI_HANDLE H = nullptr;
  EXPECT_EQ(gBS->InstallProtocolInterface(&H, &ProtocolA, EFI_NATIVE_INTERFACE, nullptr),
            EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(H, nullptr);
  EXPECT_TRUE(Fw.HandlesWithProtocol(ProtocolA).empty());
  // Setting EFI_SUCCESS withdraws the injected failure, and the same call then goes through.
  Fw.FailInstallProtocol(EFI_SUCCESS);
  EXPECT_EQ(gBS->InstallProtocolInterface(&H, &ProtocolA, EFI_NATIVE_INTERFACE, nullptr),
            EFI_SUCCESS);
}

TEST_F(SimulatorTest, LocateHandleReportsSizeThenHandles) {
  EFI_HANDLE H1 = nullptr;
  EFI_HANDLE H2 = nullptr;
  gBS->InstallProtocolInterface(&H1, &ProtocolA, EFI_NATIVE_INTERFACE, nullptr);
  gBS->InstallProtocolInterface(&H2, &ProtocolB, EFI_NATIVE_INTERFACE, nullptr);

  // Size zero with no buffer is a query. It leaves the needed byte count, one handle, in Size,
  // which the next call passes on as the exact size of its buffer.
  UINTN Size = 0;
  EXPECT_EQ(gBS->LocateHandle(ByProtocol, &ProtocolB, nullptr, &Size, nullptr),
            EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, sizeof(EFI_HANDLE));
  EFI_HANDLE Out[2] = {};
  EXPECT_EQ(gBS->LocateHandle(ByProtocol, &ProtocolB, nullptr, &Size, Out), EFI_SUCCESS);
  EXPECT_EQ(Out[0], H2);
  // Size still says one handle, too little for the two that AllHandles returns, so it is set to
  // the whole array first. This search type needs no GUID.
  Size = sizeof(Out);
  EXPECT_EQ(gBS->LocateHandle(AllHandles, nullptr, nullptr, &Size, Out), EFI_SUCCESS);
  EXPECT_EQ(Size, 2 * sizeof(EFI_HANDLE));

  // Unlike the byte size above, this Count is a number of handles.
  UINTN Count = 0;
  EFI_HANDLE *Array = nullptr;
  ASSERT_EQ(gBS->LocateHandleBuffer(ByProtocol, &ProtocolA, nullptr, &Count, &Array), EFI_SUCCESS);
  ASSERT_EQ(Count, 1u);
  EXPECT_EQ(Array[0], H1);
  // The array is a pool block that belongs to the caller, so it has to be freed here.
  EXPECT_TRUE(Fw.IsLiveBlock(Array));
  gBS->FreePool(Array);

  const EFI_GUID Unknown = {};
  EXPECT_EQ(gBS->LocateHandleBuffer(ByProtocol, &Unknown, nullptr, &Count, &Array), EFI_NOT_FOUND);
}

// ----------------------------------------------- tables, console and traps

TEST_F(SimulatorTest, GlobalsFollowTheActiveSimulator) {
  EXPECT_EQ(gST, Fw.SystemTable());
  EXPECT_EQ(gST->BootServices, gBS);
  EXPECT_EQ(gST->RuntimeServices, gRT);
  EXPECT_EQ(gST->Hdr.Signature, EFI_SYSTEM_TABLE_SIGNATURE);
  EXPECT_EQ(gBS->Hdr.Signature, EFI_BOOT_SERVICES_SIGNATURE);
  EXPECT_EQ(gRT->Hdr.Signature, EFI_RUNTIME_SERVICES_SIGNATURE);
  {
    // Constructing a second simulator makes it the active one and points the global tables at it.
    sim::Firmware Other;
    EXPECT_EQ(sim::Active(), &Other);
    EXPECT_EQ(gST, Other.SystemTable());
  }
  // Destroying the active simulator clears gST and does not fall back to Fw, so Fw has to be
  // activated again explicitly.
  EXPECT_EQ(gST, nullptr);
  Fw.Activate();
  EXPECT_EQ(sim::Active(), &Fw);
  EXPECT_EQ(gST, Fw.SystemTable());
}

// Successive strings are joined exactly as written: nothing is put between them and the carriage
// return and line feed are kept.
TEST_F(SimulatorTest, ConOutCapturesText) {
  gST->ConOut->OutputString(gST->ConOut, u"Hello, ");
  gST->ConOut->OutputString(gST->ConOut, u"gate\r\n");
  EXPECT_EQ(Fw.ConsoleOutput(), u"Hello, gate\r\n");
}

using SimulatorDeathTest = SimulatorTest;

TEST_F(SimulatorDeathTest, UnprovidedServicesTrapWithTheirName) {
  // The threadsafe style runs the test binary afresh for each death check instead of continuing in
  // a forked copy.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  using NoArgs = EFI_STATUS(EFIAPI *)();
  // The slots passed here are plain pointers and need a function type before they can be called.
  // No arguments are given, since the call is expected to end the process with the service's name.
  auto Call = [](VOID *Slot) { return reinterpret_cast<NoArgs>(Slot)(); };
  EXPECT_DEATH(Call(gBS->RaiseTPL), "EFI_BOOT_SERVICES\\.RaiseTPL");
  EXPECT_DEATH(Call(gBS->CreateEventEx), "EFI_BOOT_SERVICES\\.CreateEventEx");
  EXPECT_DEATH(Call(gRT->GetNextVariableName), "EFI_RUNTIME_SERVICES\\.GetNextVariableName");
  EXPECT_DEATH(Call(gST->ConOut->ClearScreen), "EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL\\.ClearScreen");
  // LoadImage has a typed slot, so it is called directly with placeholder arguments.
  EXPECT_DEATH(gBS->LoadImage(0, nullptr, nullptr, nullptr, 0, nullptr),
               "EFI_BOOT_SERVICES\\.LoadImage");
}

} // namespace
