// SPDX-License-Identifier: MIT
// The simulated handle database: protocol installation and lookup.
#include "sim/SimulatorState.h"

namespace sim {
namespace {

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
  for (const auto &Record : Handles)
    if (SearchType == AllHandles || Carries(*Record, *Protocol))
      Found.push_back(Record.get());
  return Found;
}

// EFI_SUCCESS when the search arguments are usable.
EFI_STATUS CheckSearch(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID *Protocol) {
  if (SearchType == AllHandles)
    return EFI_SUCCESS;
  if (SearchType == ByProtocol && Protocol != nullptr)
    return EFI_SUCCESS;
  // No notifications are ever registered, so no registration key is valid.
  return EFI_INVALID_PARAMETER;
}

} // namespace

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
  State &St = Current();
  CallRecord Call;
  Call.Service = "InstallProtocolInterface";
  if (Protocol != nullptr)
    Call.Guid = *Protocol;
  if (Handle != nullptr)
    Call.Handle = *Handle;

  auto Finish = [&](EFI_STATUS Status) { return St.Log(Call, Status); };

  if (St.InstallStatus != EFI_SUCCESS)
    return Finish(St.InstallStatus);
  if (Handle == nullptr || Protocol == nullptr || InterfaceType != EFI_NATIVE_INTERFACE)
    return Finish(EFI_INVALID_PARAMETER);

  HandleRecord *Record = nullptr;
  if (*Handle != nullptr) {
    Record = St.FindHandle(*Handle);
    if (Record == nullptr)
      return Finish(EFI_INVALID_PARAMETER);
    if (Carries(*Record, *Protocol))
      return Finish(EFI_INVALID_PARAMETER);
  } else {
    St.Handles.push_back(std::make_unique<HandleRecord>());
    Record = St.Handles.back().get();
    *Handle = Record;
  }
  Record->Protocols.push_back({*Protocol, Interface});
  Call.Handle = *Handle;
  return Finish(EFI_SUCCESS);
}

EFI_STATUS EFIAPI Firmware::State::HandleProtocol(EFI_HANDLE Handle, const EFI_GUID *Protocol,
                                                  VOID **Interface) {
  State &St = Current();
  CallRecord Call;
  Call.Service = "HandleProtocol";
  Call.Handle = Handle;
  if (Protocol != nullptr)
    Call.Guid = *Protocol;
  EFI_STATUS Status = EFI_SUCCESS;
  HandleRecord *Record = St.FindHandle(Handle);
  if (Record == nullptr || Protocol == nullptr || Interface == nullptr)
    Status = EFI_INVALID_PARAMETER;
  else if (!Carries(*Record, *Protocol, Interface))
    Status = EFI_UNSUPPORTED;
  return St.Log(Call, Status);
}

EFI_STATUS EFIAPI Firmware::State::LocateHandle(EFI_LOCATE_SEARCH_TYPE SearchType,
                                                const EFI_GUID *Protocol, VOID *, UINTN *BufferSize,
                                                EFI_HANDLE *Buffer) {
  State &St = Current();
  CallRecord Call;
  Call.Service = "LocateHandle";
  if (Protocol != nullptr)
    Call.Guid = *Protocol;
  auto Finish = [&](EFI_STATUS Status) { return St.Log(Call, Status); };

  if (BufferSize == nullptr)
    return Finish(EFI_INVALID_PARAMETER);
  if (EFI_STATUS Status = CheckSearch(SearchType, Protocol); EFI_ERROR(Status))
    return Finish(Status);
  const std::vector<EFI_HANDLE> Found = Select(St.Handles, SearchType, Protocol);
  if (Found.empty())
    return Finish(EFI_NOT_FOUND);
  const UINTN Needed = Found.size() * sizeof(EFI_HANDLE);
  if (*BufferSize < Needed) {
    *BufferSize = Needed;
    return Finish(EFI_BUFFER_TOO_SMALL);
  }
  if (Buffer == nullptr)
    return Finish(EFI_INVALID_PARAMETER);
  for (std::size_t I = 0; I < Found.size(); ++I)
    Buffer[I] = Found[I];
  *BufferSize = Needed;
  return Finish(EFI_SUCCESS);
}

EFI_STATUS EFIAPI Firmware::State::LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE SearchType,
                                                      const EFI_GUID *Protocol, VOID *,
                                                      UINTN *NoHandles, EFI_HANDLE **Buffer) {
  State &St = Current();
  CallRecord Call;
  Call.Service = "LocateHandleBuffer";
  if (Protocol != nullptr)
    Call.Guid = *Protocol;
  auto Finish = [&](EFI_STATUS Status) { return St.Log(Call, Status); };

  if (NoHandles == nullptr || Buffer == nullptr)
    return Finish(EFI_INVALID_PARAMETER);
  if (EFI_STATUS Status = CheckSearch(SearchType, Protocol); EFI_ERROR(Status))
    return Finish(Status);
  const std::vector<EFI_HANDLE> Found = Select(St.Handles, SearchType, Protocol);
  if (Found.empty())
    return Finish(EFI_NOT_FOUND);
  // The array comes from the pool; the caller releases it with FreePool.
  auto *Array = static_cast<EFI_HANDLE *>(
      St.Allocate(Found.size() * sizeof(EFI_HANDLE), EfiBootServicesData));
  if (Array == nullptr)
    return Finish(EFI_OUT_OF_RESOURCES);
  for (std::size_t I = 0; I < Found.size(); ++I)
    Array[I] = Found[I];
  *NoHandles = Found.size();
  *Buffer = Array;
  return Finish(EFI_SUCCESS);
}

EFI_STATUS EFIAPI Firmware::State::LocateProtocol(const EFI_GUID *Protocol, VOID *,
                                                  VOID **Interface) {
  State &St = Current();
  CallRecord Call;
  Call.Service = "LocateProtocol";
  if (Protocol != nullptr)
    Call.Guid = *Protocol;
  EFI_STATUS Status = EFI_NOT_FOUND;
  if (Protocol == nullptr || Interface == nullptr) {
    Status = EFI_INVALID_PARAMETER;
  } else {
    for (const auto &Record : St.Handles)
      if (Carries(*Record, *Protocol, Interface)) {
        Call.Handle = Record.get();
        Status = EFI_SUCCESS;
        break;
      }
    if (EFI_ERROR(Status))
      *Interface = nullptr;
  }
  return St.Log(Call, Status);
}

std::vector<EFI_HANDLE> Firmware::HandlesWithProtocol(const EFI_GUID &Protocol) const {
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
