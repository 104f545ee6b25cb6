// SPDX-License-Identifier: MIT
// The simulated variable store behind GetVariable and SetVariable.
#include "sim/SimulatorState.h"

#include <cstring>
#include <utility>

namespace sim {

Variable *Firmware::State::FindVariable(const std::u16string &Name, const EFI_GUID &Guid) {
  for (Variable &V : Variables)
    if (V.Name == Name && GuidEquals(V.Guid, Guid))
      return &V;
  return nullptr;
}

void Firmware::State::StoreVariable(const std::u16string &Name, const EFI_GUID &Guid,
                                    std::uint32_t Attributes, std::vector<std::uint8_t> Data) {
  if (Variable *V = FindVariable(Name, Guid)) {
    V->Attributes = Attributes;
    V->Data = std::move(Data);
    return;
  }
  Variables.push_back(Variable{Name, Guid, Attributes, std::move(Data)});
}

bool Firmware::State::EraseVariable(const std::u16string &Name, const EFI_GUID &Guid) {
  const Variable *V = FindVariable(Name, Guid);
  if (V == nullptr)
    return false;
  Variables.erase(Variables.begin() + (V - Variables.data()));
  return true;
}

EFI_STATUS EFIAPI Firmware::State::GetVariable(const CHAR16 *VariableName,
                                               const EFI_GUID *VendorGuid, UINT32 *Attributes,
                                               UINTN *DataSize, VOID *Data) {
  State &St = Current();
  CallRecord Call;
  Call.Service = "GetVariable";
  if (VariableName != nullptr)
    Call.VariableName.assign(VariableName, Char16Length(VariableName));
  if (VendorGuid != nullptr)
    Call.Guid = *VendorGuid;
  if (DataSize != nullptr)
    Call.RequestedSize = *DataSize;
  Call.AttributesRequested = Attributes != nullptr;

  auto Finish = [&](EFI_STATUS Status) {
    if (DataSize != nullptr)
      Call.DataSize = *DataSize;
    return St.Log(Call, Status);
  };

  if (VariableName == nullptr || VendorGuid == nullptr || DataSize == nullptr)
    return Finish(EFI_INVALID_PARAMETER);
  const Variable *V = St.FindVariable(Call.VariableName, *VendorGuid);
  if (V == nullptr)
    return Finish(EFI_NOT_FOUND);
  if (*DataSize < V->Data.size()) {
    *DataSize = V->Data.size();
    return Finish(EFI_BUFFER_TOO_SMALL);
  }
  if (Data == nullptr)
    return Finish(EFI_INVALID_PARAMETER);
  if (!V->Data.empty())
    std::memcpy(Data, V->Data.data(), V->Data.size());
  *DataSize = V->Data.size();
  if (Attributes != nullptr)
    *Attributes = V->Attributes;
  Call.Data = V->Data;
  return Finish(EFI_SUCCESS);
}

EFI_STATUS EFIAPI Firmware::State::SetVariableService(const CHAR16 *VariableName,
                                                      const EFI_GUID *VendorGuid, UINT32 Attributes,
                                                      UINTN DataSize, const VOID *Data) {
  State &St = Current();
  CallRecord Call;
  Call.Service = "SetVariable";
  if (VariableName != nullptr)
    Call.VariableName.assign(VariableName, Char16Length(VariableName));
  if (VendorGuid != nullptr)
    Call.Guid = *VendorGuid;
  Call.RequestedSize = DataSize;

  auto Finish = [&](EFI_STATUS Status) { return St.Log(Call, Status); };

  if (VariableName == nullptr || VariableName[0] == 0 || VendorGuid == nullptr ||
      (DataSize != 0 && Data == nullptr))
    return Finish(EFI_INVALID_PARAMETER);
  // A zero size or no access attributes deletes the variable.
  if (DataSize == 0 ||
      (Attributes & (EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS)) == 0)
    return Finish(St.EraseVariable(Call.VariableName, *VendorGuid) ? EFI_SUCCESS : EFI_NOT_FOUND);
  const auto *Bytes = static_cast<const std::uint8_t *>(Data);
  Call.Data.assign(Bytes, Bytes + DataSize);
  St.StoreVariable(Call.VariableName, *VendorGuid, Attributes, Call.Data);
  return Finish(EFI_SUCCESS);
}

void Firmware::SetVariable(const std::u16string &Name, const EFI_GUID &Guid,
                           std::vector<std::uint8_t> Data, std::uint32_t Attributes) {
  S->StoreVariable(Name, Guid, Attributes, std::move(Data));
}

void Firmware::DeleteVariable(const std::u16string &Name, const EFI_GUID &Guid) {
  S->EraseVariable(Name, Guid);
}

const std::vector<Variable> &Firmware::Variables() const {
  return S->Variables;
}

} // namespace sim
