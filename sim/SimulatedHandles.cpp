// SPDX-License-Identifier: MIT
// The simulated handle database: protocol installation and lookup.
#include "sim/SimulatorState.h"

namespace sim {
namespace {

// Keeps protocols on handles and answers the lookups over them. A handle is the address of its
// record, and each record lists pairs of protocol GUID and interface pointer, which Carries
// searches. The two locate services that return lists share Search, which checks the arguments and
// collects matches through Select, while LocateProtocol walks the records itself. Each service
// opens a ServiceCall and returns through its Finish. The image's record is stored apart from the
// others, so installing and HandleProtocol reach it through FindHandle but the searches do not see
// it.
bool Carries(const HandleRecord &Record, const EFI_GUID &Protocol, VOID **Interface = nullptr) {
  for (const auto &E : Record.Protocols)
    if (GuidEquals(E.Protocol, Protocol)) {
      if (Interface != nullptr)
        *Interface = E.Interface;
      return true;
    }
  return false;
}

// The handles a search selects, in creation order.
std::vector<EFI_HANDLE> Select(const std::vector<std::unique_ptr<HandleRecord>> &Handles,
                               EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID *Protocol) {
  std::vector<EFI_HANDLE> Found;
  // AllHandles is tested first, so Protocol is not dereferenced in that case and may be null. For
  // other search types the caller must pass a valid GUID.
  for (const auto &Record : Handles)
    if (SearchType == AllHandles || Carries(*Record, *Protocol))
      Found.push_back(Record.get());
  return Found;
}

// What a locate service's search finds, into Found: EFI_INVALID_PARAMETER
// when the search arguments are unusable, EFI_NOT_FOUND when no handle
// matches.
EFI_STATUS Search(const std::vector<std::unique_ptr<HandleRecord>> &Handles,
                  EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID *Protocol,
                  std::vector<EFI_HANDLE> &Found) {
  // No notifications are ever registered, so no registration key is valid.
  if (SearchType != AllHandles && (SearchType != ByProtocol || Protocol == nullptr))
    return EFI_INVALID_PARAMETER;
  Found = Select(Handles, SearchType, Protocol);
  // An AllHandles search also gives EFI_NOT_FOUND while no handle has been created.
  return Found.empty() ? EFI_NOT_FOUND : EFI_SUCCESS;
}

} // namespace

// The handle is only compared, not dereferenced, so a null or unknown value gives nullptr rather
// than a bad access.
HandleRecord *Firmware::State::FindHandle(EFI_HANDLE Handle) {
  if (Handle == &ImageRecord)
    return &ImageRecord;
  for (auto &Record : Handles)
    if (Record.get() == Handle)
      return Record.get();
  return nullptr;
}

EFI_STATUS EFIAPI Firmware::State::InstallProtocolInterface(EFI_HANDLE *Handle,
                                                            const EFI_GUID *Protocol,
                                                            EFI_INTERFACE_TYPE InterfaceType,
                                                            VOID *Interface) {
  ServiceCall Call("InstallProtocolInterface", Protocol);
  State &St = Call.St;
  // Noted before any check, so a refused call still shows the handle it was given.
  if (Handle != nullptr)
    Call.Record.Handle = *Handle;
  // The injected status comes before the argument checks, so even a call with bad arguments
  // returns it.
  if (St.InstallStatus != EFI_SUCCESS)
    return Call.Finish(St.InstallStatus);
  if (Handle == nullptr || Protocol == nullptr || InterfaceType != EFI_NATIVE_INTERFACE)
    return Call.Finish(EFI_INVALID_PARAMETER);

  HandleRecord *Record = nullptr;
  if (*Handle != nullptr) {
    Record = St.FindHandle(*Handle);
    if (Record == nullptr)
      return Call.Finish(EFI_INVALID_PARAMETER);
    // A GUID can be on a handle only once, so the first match in Carries is the only one.
    if (Carries(*Record, *Protocol))
      return Call.Finish(EFI_INVALID_PARAMETER);
  } else {
    // The vector holds pointers, so growing it does not move the records and handles already given
    // out stay valid.
    St.Handles.push_back(std::make_unique<HandleRecord>());
    Record = St.Handles.back().get();
    *Handle = Record;
  }
  // Reached only after all checks have passed, so a refused call leaves the database unchanged. A
  // null Interface is accepted and stored as it is.
  Record->Protocols.push_back({*Protocol, Interface});
  Call.Record.Handle = *Handle;
  return Call.Finish(EFI_SUCCESS);
}

EFI_STATUS EFIAPI Firmware::State::HandleProtocol(EFI_HANDLE Handle, const EFI_GUID *Protocol,
                                                  VOID **Interface) {
  ServiceCall Call("HandleProtocol", Protocol);
  Call.Record.Handle = Handle;
  HandleRecord *Record = Call.St.FindHandle(Handle);
  // An unknown handle is an invalid parameter, while a known handle without the protocol gives
  // EFI_UNSUPPORTED below. *Interface is untouched in both cases.
  if (Record == nullptr || Protocol == nullptr || Interface == nullptr)
    return Call.Finish(EFI_INVALID_PARAMETER);
  if (!Carries(*Record, *Protocol, Interface))
    return Call.Finish(EFI_UNSUPPORTED);
  return Call.Finish(EFI_SUCCESS);
}

EFI_STATUS EFIAPI Firmware::State::LocateHandle(EFI_LOCATE_SEARCH_TYPE SearchType,
                                                const EFI_GUID *Protocol, VOID *, UINTN *BufferSize,
                                                EFI_HANDLE *Buffer) {
  ServiceCall Call("LocateHandle", Protocol);
  if (BufferSize == nullptr)
    return Call.Finish(EFI_INVALID_PARAMETER);
  std::vector<EFI_HANDLE> Found;
  if (EFI_STATUS Status = Search(Call.St.Handles, SearchType, Protocol, Found); EFI_ERROR(Status))
    return Call.Finish(Status);
  const UINTN Needed = Found.size() * sizeof(EFI_HANDLE);
  // The size is checked before Buffer, so a caller can ask for it with *BufferSize 0 and a null
  // Buffer. With two matches and 8-byte handles it gets 16 and EFI_BUFFER_TOO_SMALL, and a second
  // call with 16 bytes is filled.
  if (*BufferSize < Needed) {
    *BufferSize = Needed;
    return Call.Finish(EFI_BUFFER_TOO_SMALL);
  }
  if (Buffer == nullptr)
    return Call.Finish(EFI_INVALID_PARAMETER);
  for (std::size_t I = 0; I < Found.size(); ++I)
    Buffer[I] = Found[I];
  *BufferSize = Needed;
  return Call.Finish(EFI_SUCCESS);
}

EFI_STATUS EFIAPI Firmware::State::LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE SearchType,
                                                      const EFI_GUID *Protocol, VOID *,
                                                      UINTN *NoHandles, EFI_HANDLE **Buffer) {
  ServiceCall Call("LocateHandleBuffer", Protocol);
  if (NoHandles == nullptr || Buffer == nullptr)
    return Call.Finish(EFI_INVALID_PARAMETER);
  std::vector<EFI_HANDLE> Found;
  // Past this point Found has at least one handle, so the array below is never of zero size.
  if (EFI_STATUS Status = Search(Call.St.Handles, SearchType, Protocol, Found); EFI_ERROR(Status))
    return Call.Finish(Status);
  // The array comes from the pool; the caller releases it with FreePool.
  auto *Array = static_cast<EFI_HANDLE *>(
      Call.St.Allocate(Found.size() * sizeof(EFI_HANDLE), EfiBootServicesData));
  // The array is numbered in the fault plan like any pool request, so an injected failure can land
  // here. Both outputs are then left unwritten.
  if (Array == nullptr)
    return Call.Finish(EFI_OUT_OF_RESOURCES);
  for (std::size_t I = 0; I < Found.size(); ++I)
    Array[I] = Found[I];
  *NoHandles = Found.size();
  *Buffer = Array;
  return Call.Finish(EFI_SUCCESS);
}

EFI_STATUS EFIAPI Firmware::State::LocateProtocol(const EFI_GUID *Protocol, VOID *,
                                                  VOID **Interface) {
  ServiceCall Call("LocateProtocol", Protocol);
  if (Protocol == nullptr || Interface == nullptr)
    return Call.Finish(EFI_INVALID_PARAMETER);
  // The earliest created handle with the protocol wins, and Carries stores its interface directly.
  // When none matches, *Interface is set to null, unlike in HandleProtocol.
  for (const auto &Record : Call.St.Handles)
    if (Carries(*Record, *Protocol, Interface)) {
      Call.Record.Handle = Record.get();
      return Call.Finish(EFI_SUCCESS);
    }
  *Interface = nullptr;
  return Call.Finish(EFI_NOT_FOUND);
}

std::vector<EFI_HANDLE> Firmware::HandlesWithProtocol(const EFI_GUID &Protocol) const {
  // Goes to Select directly, so the query is not logged as a service call and no match gives an
  // empty vector instead of a status.
  return Select(S->Handles, ByProtocol, &Protocol);
}

void Firmware::FailInstallProtocol(EFI_STATUS Status) {
  S->InstallStatus = Status;
}

std::size_t Firmware::HandleCount() const {
  return S->Handles.size();
}

std::vector<EFI_HANDLE> Firmware::HandlesInOrder() const {
  return Select(S->Handles, ::AllHandles, nullptr);
}

} // namespace sim
