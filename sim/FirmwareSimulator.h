// SPDX-License-Identifier: MIT
// A small UEFI firmware stand-in for host tests and tools: a variable store,
// a handle database, a pool with accounting and fault injection, a call log
// and a ConOut that captures text. One simulator is active at a time: its
// services are plain EFIAPI functions that reach the active instance.
#pragma once

#include "platform/EfiSystemTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct PoolStats {
  std::size_t LiveBlocks = 0; // allocated and not yet freed
  std::size_t LiveBytes = 0;
  std::size_t Allocations = 0;       // AllocatePool calls that succeeded, ever
  std::size_t FailedAllocations = 0; // AllocatePool calls refused (fault injection)
  std::size_t BadFrees = 0;          // FreePool of a pointer not live in this pool (NULL included)
  std::size_t OtherTypeAllocations = 0; // successful allocations not of EfiBootServicesData
};

// One entry per firmware service call, in order.
struct CallRecord {
  std::string Service;              // "GetVariable", "InstallProtocolInterface", ...
  std::u16string VariableName;      // GetVariable only
  EFI_GUID Guid{};                  // vendor GUID or protocol GUID
  EFI_STATUS Status = 0;            // what the service returned
  std::vector<std::uint8_t> Data;   // GetVariable: the bytes returned on success
  std::uint64_t RequestedSize = 0;  // GetVariable: *DataSize on entry; SetVariable: DataSize
  std::uint64_t DataSize = 0;       // GetVariable: *DataSize on return
  EFI_HANDLE Handle = nullptr;      // InstallProtocolInterface: the handle carrying the protocol
  bool AttributesRequested = false; // GetVariable: a non-NULL Attributes pointer was passed
};

struct Variable {
  std::u16string Name;
  EFI_GUID Guid{};
  std::uint32_t Attributes = 0;
  std::vector<std::uint8_t> Data;
};

class Firmware {
public:
  Firmware();
  ~Firmware();
  Firmware(const Firmware &) = delete;
  Firmware &operator=(const Firmware &) = delete;

  // Makes this instance the one the services reach and points the image-wide
  // gST, gBS and gRT at its tables. The constructor activates; the
  // destructor deactivates and clears the globals.
  void Activate();
  EFI_SYSTEM_TABLE *SystemTable();
  EFI_HANDLE ImageHandle();

  // Variable store (UEFI GetVariable semantics: EFI_NOT_FOUND,
  // EFI_BUFFER_TOO_SMALL with the size needed and Data untouched,
  // EFI_INVALID_PARAMETER for NULL arguments).
  void SetVariable(const std::u16string &Name, const EFI_GUID &Guid, std::vector<std::uint8_t> Data,
                   std::uint32_t Attributes = EFI_VARIABLE_BOOTSERVICE_ACCESS |
                                              EFI_VARIABLE_RUNTIME_ACCESS);
  void DeleteVariable(const std::u16string &Name, const EFI_GUID &Guid);
  const std::vector<Variable> &Variables() const;

  // Handle database.
  std::vector<EFI_HANDLE> HandlesWithProtocol(const EFI_GUID &Protocol) const;
  // The next InstallProtocolInterface calls return Status without installing,
  // until FailInstallProtocol(EFI_SUCCESS) restores normal service.
  void FailInstallProtocol(EFI_STATUS Status);
  // Handles created through InstallProtocolInterface (the image handle is not one).
  std::size_t HandleCount() const;
  // Those handles, in creation order.
  std::vector<EFI_HANDLE> HandlesInOrder() const;

  // Pool accounting and fault injection. Allocation numbers count from 1 and
  // from the last reset of the fault plan; each of the three calls below
  // replaces the plan and resets the count. Every AllocatePool call with valid
  // arguments is numbered, refused or not. A refused allocation returns
  // EFI_OUT_OF_RESOURCES and leaves *Buffer untouched. New blocks hold 0xA5
  // bytes, freed ones 0xDD.
  PoolStats Pool() const;
  void FailAllocationNumber(std::size_t N); // only the N-th allocation fails (0: none)
  void FailAllocationsAfter(std::size_t N); // every allocation after the N-th fails
  void ClearAllocationFaults();
  std::size_t AllocationsSinceFaultPlan() const;
  bool IsLiveBlock(const void *Buffer) const;
  std::size_t BlockSize(const void *Buffer) const; // 0 when not live

  const std::vector<CallRecord> &Calls() const;
  void ClearCalls();

  // Everything written through ConOut->OutputString, in order.
  const std::u16string &ConsoleOutput() const;

  struct State; // defined in sim/SimulatorState.h

private:
  State *S;
};

// The active simulator, or nullptr.
Firmware *Active();

// The CRC-32 the UEFI standard uses (table headers, GPT headers).
UINT32 Crc32(const void *Data, std::size_t Size);

} // namespace sim
