// SPDX-License-Identifier: MIT
// Construction and activation of the simulator, its system table and ConOut.
#include "sim/SimulatorState.h"

#include "base/Crc32.h"
#include "platform/ServiceTables.h"

#include <cstdio>
#include <cstdlib>

namespace sim {
namespace {

// Builds a simulator's service and system tables and settles which instance the services act on.
// The service functions get no simulator argument, so they find their data through Current, which
// follows this one pointer. Activate sets it together with gST, gBS and gRT, and the destructor
// clears the four together. Construction fills the tables with traps, puts the provided services
// over them and computes the header checksums last.
Firmware *ActiveFirmware = nullptr;

// Major version in the upper 16 bits, minor in the lower: 0x00020046, which UEFI reads as 2.7.
constexpr UINT32 SimulatedRevision = (2u << 16) | 70u;

} // namespace

UINT32 Crc32(const void *Data, std::size_t Size) {
  return ::Crc32(static_cast<const UINT8 *>(Data), Size);
}

namespace {

template <typename Table>
void SealHeader(Table &T, UINT64 Signature) {
  T.Hdr.Signature = Signature;
  T.Hdr.Revision = SimulatedRevision;
  T.Hdr.HeaderSize = sizeof(Table);
  T.Hdr.Reserved = 0;
  // The checksum is taken with its own field at zero, as UEFI defines it. It covers the whole
  // table, so a slot changed later needs RefreshHeaders again.
  T.Hdr.CRC32 = 0;
  T.Hdr.CRC32 = Crc32(&T, sizeof(Table));
}

} // namespace

std::size_t Char16Length(const CHAR16 *String) {
  std::size_t N = 0;
  while (String[N] != 0)
    ++N;
  return N;
}

Firmware::State::State() {
  // Must come before the assignments below, since it writes every service slot and would replace
  // them with traps.
  FillWithTraps(BootServices, RuntimeServices, ConOut);

  RuntimeServices.GetVariable = &State::GetVariable;
  RuntimeServices.SetVariable = &State::SetVariableService;

  BootServices.AllocatePool = &State::AllocatePool;
  BootServices.FreePool = &State::FreePool;
  BootServices.InstallProtocolInterface = &State::InstallProtocolInterface;
  BootServices.HandleProtocol = &State::HandleProtocol;
  BootServices.LocateHandle = &State::LocateHandle;
  BootServices.LocateHandleBuffer = &State::LocateHandleBuffer;
  BootServices.LocateProtocol = &State::LocateProtocol;

  ConOut.OutputString = &State::OutputString;
  ConOut.Mode = nullptr;

  SystemTable.FirmwareVendor = FirmwareVendor.data();
  SystemTable.FirmwareRevision = 1;
  SystemTable.ConsoleInHandle = nullptr;
  SystemTable.ConIn = nullptr;
  SystemTable.ConsoleOutHandle = &ImageRecord;
  SystemTable.ConOut = &ConOut;
  // Standard error shares the captured console.
  SystemTable.StandardErrorHandle = &ImageRecord;
  SystemTable.StdErr = &ConOut;
  SystemTable.RuntimeServices = &RuntimeServices;
  SystemTable.BootServices = &BootServices;
  SystemTable.NumberOfTableEntries = 0;
  SystemTable.ConfigurationTable = nullptr;
  RefreshHeaders();
}

Firmware::State::~State() {
  ReleaseAll();
}

void Firmware::State::RefreshHeaders() {
  SealHeader(BootServices, EFI_BOOT_SERVICES_SIGNATURE);
  SealHeader(RuntimeServices, EFI_RUNTIME_SERVICES_SIGNATURE);
  SealHeader(SystemTable, EFI_SYSTEM_TABLE_SIGNATURE);
}

Firmware::State &Firmware::State::Current() {
  if (ActiveFirmware == nullptr) {
    std::fprintf(stderr, "firmware simulator: a service was called with no simulator active\n");
    std::fflush(stderr);
    std::abort();
  }
  return *ActiveFirmware->S;
}

EFI_STATUS EFIAPI Firmware::State::OutputString(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This,
                                                const CHAR16 *String) {
  State &St = Current();
  // A ConOut that belongs to another simulator is refused, even if that simulator still exists but
  // is not the active one.
  if (This != &St.ConOut || String == nullptr)
    return EFI_INVALID_PARAMETER;
  St.Console.append(String, Char16Length(String));
  return EFI_SUCCESS;
}

Firmware::Firmware() : S(new State) {
  Activate();
}

Firmware::~Firmware() {
  // With A built and then B, destroying A leaves B active and its globals in place. Destroying B
  // instead leaves no simulator active until A.Activate() is called.
  if (ActiveFirmware == this) {
    ActiveFirmware = nullptr;
    gST = nullptr;
    gBS = nullptr;
    gRT = nullptr;
  }
  delete S;
}

void Firmware::Activate() {
  ActiveFirmware = this;
  gST = &S->SystemTable;
  gBS = &S->BootServices;
  gRT = &S->RuntimeServices;
}

EFI_SYSTEM_TABLE *Firmware::SystemTable() {
  return &S->SystemTable;
}
EFI_HANDLE Firmware::ImageHandle() {
  return &S->ImageRecord;
}

const std::vector<CallRecord> &Firmware::Calls() const {
  return S->Calls;
}
void Firmware::ClearCalls() {
  S->Calls.clear();
}
const std::u16string &Firmware::ConsoleOutput() const {
  return S->Console;
}

Firmware *Active() {
  return ActiveFirmware;
}

} // namespace sim
