// SPDX-License-Identifier: MIT
// The inside of sim::Firmware: the tables handed to images, the stores behind
// them and the service functions. Services are static EFIAPI members of
// State, so they can reach the active simulator without any global but the
// one that names it.
#pragma once

#include "sim/FirmwareSimulator.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sim {

struct HandleRecord {
  struct Entry {
    EFI_GUID Protocol;
    VOID *Interface;
  };
  std::vector<Entry> Protocols;
};

struct PoolBlock {
  std::size_t Size;
  EFI_MEMORY_TYPE Type;
};

struct Firmware::State {
  State();
  ~State();

  // The tables an image sees.
  EFI_SYSTEM_TABLE SystemTable{};
  EFI_BOOT_SERVICES BootServices{};
  EFI_RUNTIME_SERVICES RuntimeServices{};
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL ConOut{};
  std::u16string FirmwareVendor = u"NetworkStackGate firmware simulator";

  // Variable store.
  std::vector<Variable> Variables;

  // Handle database, in creation order. A handle is the address of its record.
  std::vector<std::unique_ptr<HandleRecord>> Handles;
  HandleRecord ImageRecord; // the image handle, not in the database
  // What InstallProtocolInterface returns without installing; EFI_SUCCESS:
  // it installs normally.
  EFI_STATUS InstallStatus = EFI_SUCCESS;

  // Pool.
  std::unordered_map<VOID *, PoolBlock> LiveBlocks;
  PoolStats Stats;
  std::size_t AttemptsSincePlan = 0;
  std::size_t FailNumber = 0; // 0: no single allocation fails
  bool FailAfterSet = false;
  std::size_t FailAfter = 0;
  // Freed blocks are held back for a while (filled with a pattern) so that a
  // double free is not hidden by the allocator handing the address out again.
  std::deque<std::pair<VOID *, std::size_t>> Quarantine;
  std::size_t QuarantineBytes = 0;

  std::vector<CallRecord> Calls;

  // Completes Call with the status a service returns, appends it to Calls
  // and returns the status.
  EFI_STATUS Log(CallRecord &Call, EFI_STATUS Status) {
    Call.Status = Status;
    Calls.push_back(std::move(Call));
    return Status;
  }
  std::u16string Console;

  // The active simulator's state; aborts when no simulator is active.
  static State &Current();

  HandleRecord *FindHandle(EFI_HANDLE Handle);
  Variable *FindVariable(const std::u16string &Name, const EFI_GUID &Guid);
  // Replaces the attributes and data of the variable, or adds it.
  void StoreVariable(const std::u16string &Name, const EFI_GUID &Guid, std::uint32_t Attributes,
                     std::vector<std::uint8_t> Data);
  // Removes the variable; false when there is none.
  bool EraseVariable(const std::u16string &Name, const EFI_GUID &Guid);
  VOID *Allocate(std::size_t Size, EFI_MEMORY_TYPE Type); // nullptr when refused
  void ReleaseAll();
  void RefreshHeaders();

  static EFI_STATUS EFIAPI GetVariable(const CHAR16 *VariableName, const EFI_GUID *VendorGuid,
                                       UINT32 *Attributes, UINTN *DataSize, VOID *Data);
  static EFI_STATUS EFIAPI SetVariableService(const CHAR16 *VariableName,
                                              const EFI_GUID *VendorGuid, UINT32 Attributes,
                                              UINTN DataSize, const VOID *Data);
  static EFI_STATUS EFIAPI AllocatePool(EFI_MEMORY_TYPE PoolType, UINTN Size, VOID **Buffer);
  static EFI_STATUS EFIAPI FreePool(VOID *Buffer);
  static EFI_STATUS EFIAPI InstallProtocolInterface(EFI_HANDLE *Handle, const EFI_GUID *Protocol,
                                                    EFI_INTERFACE_TYPE InterfaceType,
                                                    VOID *Interface);
  static EFI_STATUS EFIAPI HandleProtocol(EFI_HANDLE Handle, const EFI_GUID *Protocol,
                                          VOID **Interface);
  static EFI_STATUS EFIAPI LocateHandle(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID *Protocol,
                                        VOID *SearchKey, UINTN *BufferSize, EFI_HANDLE *Buffer);
  static EFI_STATUS EFIAPI LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE SearchType,
                                              const EFI_GUID *Protocol, VOID *SearchKey,
                                              UINTN *NoHandles, EFI_HANDLE **Buffer);
  static EFI_STATUS EFIAPI LocateProtocol(const EFI_GUID *Protocol, VOID *Registration,
                                          VOID **Interface);
  static EFI_STATUS EFIAPI OutputString(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This,
                                        const CHAR16 *String);
};

// One service call on its way into the call log: the active simulator, the
// record begun with the service's name and the GUID it was passed (when not
// NULL), and Finish, which completes the record with the status returned
// (and with *SizeOut on return, when SizeOut is set), logs it and returns
// the status.
struct ServiceCall {
  ServiceCall(const char *Service, const EFI_GUID *Guid) : St(Firmware::State::Current()) {
    Record.Service = Service;
    if (Guid != nullptr)
      Record.Guid = *Guid;
  }

  EFI_STATUS Finish(EFI_STATUS Status) {
    if (SizeOut != nullptr)
      Record.DataSize = *SizeOut;
    return St.Log(Record, Status);
  }

  Firmware::State &St;
  CallRecord Record;
  const UINTN *SizeOut = nullptr;
};

// Points every service slot of the three tables at a function that reports
// the slot by name and aborts. The simulator then fills in what it serves.
void FillWithTraps(EFI_BOOT_SERVICES &Boot, EFI_RUNTIME_SERVICES &Runtime,
                   EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL &Text);

// Length of a NUL-terminated CHAR16 string.
std::size_t Char16Length(const CHAR16 *String);

} // namespace sim
