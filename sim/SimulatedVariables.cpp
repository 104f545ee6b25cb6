// SPDX-License-Identifier: MIT
// The simulated variable store behind GetVariable and SetVariable.
#include "sim/SimulatorState.h"

#include <cstring>
#include <utility>

namespace sim {
namespace {

// A variable service's call record, begun with the name it was passed.
ServiceCall VariableCall(const char *Service, const CHAR16 *VariableName,
                         const EFI_GUID *VendorGuid) {
  // Looks up the active simulator first, which aborts when there is none.
  ServiceCall Call(Service, VendorGuid);
  // A null name leaves the recorded name empty, so a call about to be refused can still be logged.
  if (VariableName != nullptr)
    Call.Record.VariableName.assign(VariableName, Char16Length(VariableName));
  return Call;
}

} // namespace

// The pointer leads into the Variables vector: adding or erasing a variable may leave it dangling.
Variable *Firmware::State::FindVariable(const std::u16string &Name, const EFI_GUID &Guid) {
  for (Variable &V : Variables)
    if (V.Name == Name && GuidEquals(V.Guid, Guid))
      return &V;
  return nullptr;
}

void Firmware::State::StoreVariable(const std::u16string &Name, const EFI_GUID &Guid,
                                    std::uint32_t Attributes, std::vector<std::uint8_t> Data) {
  // Replacing in place keeps the variable's position and leaves one entry per name and GUID pair.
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
  // The pointer's distance from the start of the vector gives the index to erase; later entries
  // move down by one.
  Variables.erase(Variables.begin() + (V - Variables.data()));
  return true;
}

EFI_STATUS EFIAPI Firmware::State::GetVariable(const CHAR16 *VariableName,
                                               const EFI_GUID *VendorGuid, UINT32 *Attributes,
                                               UINTN *DataSize, VOID *Data) {
  ServiceCall Call = VariableCall("GetVariable", VariableName, VendorGuid);
  if (DataSize != nullptr)
    Call.Record.RequestedSize = *DataSize;
  // Finish reads through this pointer on return, so the log holds both sizes: a 4-byte buffer
  // offered for a 10-byte variable gives RequestedSize 4 and DataSize 10.
  Call.SizeOut = DataSize;
  Call.Record.AttributesRequested = Attributes != nullptr;

  if (VariableName == nullptr || VendorGuid == nullptr || DataSize == nullptr)
    return Call.Finish(EFI_INVALID_PARAMETER);
  const Variable *V = Call.St.FindVariable(Call.Record.VariableName, *VendorGuid);
  if (V == nullptr)
    return Call.Finish(EFI_NOT_FOUND);
  // Tested before Data is, so a caller may pass size 0 and a null Data to learn the size of a
  // non-empty variable.
  if (*DataSize < V->Data.size()) {
    *DataSize = V->Data.size();
    return Call.Finish(EFI_BUFFER_TOO_SMALL);
  }
  if (Data == nullptr)
    return Call.Finish(EFI_INVALID_PARAMETER);
  // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
  if (!V->Data.empty())
    std::memcpy(Data, V->Data.data(), V->Data.size());
  *DataSize = V->Data.size();
  if (Attributes != nullptr)
    *Attributes = V->Attributes;
  Call.Record.Data = V->Data;
  return Call.Finish(EFI_SUCCESS);
}

EFI_STATUS EFIAPI Firmware::State::SetVariableService(const CHAR16 *VariableName,
                                                      const EFI_GUID *VendorGuid, UINT32 Attributes,
                                                      UINTN DataSize, const VOID *Data) {
  ServiceCall Call = VariableCall("SetVariable", VariableName, VendorGuid);
  Call.Record.RequestedSize = DataSize;
  if (VariableName == nullptr || VariableName[0] == 0 || VendorGuid == nullptr ||
      (DataSize != 0 && Data == nullptr))
    return Call.Finish(EFI_INVALID_PARAMETER);
  // A reference into the record, which Finish moves into the log: use it only before Finish runs.
  const std::u16string &Name = Call.Record.VariableName;
  // A zero size or no access attributes deletes the variable.
  if (DataSize == 0 ||
      (Attributes & (EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS)) == 0)
    return Call.Finish(Call.St.EraseVariable(Name, *VendorGuid) ? EFI_SUCCESS : EFI_NOT_FOUND);
  const auto *Bytes = static_cast<const std::uint8_t *>(Data);
  Call.Record.Data.assign(Bytes, Bytes + DataSize);
  // Data is passed by value, so the store gets its own copy and the record keeps its bytes for the
  // log.
  Call.St.StoreVariable(Name, *VendorGuid, Attributes, Call.Record.Data);
  return Call.Finish(EFI_SUCCESS);
}

void Firmware::SetVariable(const std::u16string &Name, const EFI_GUID &Guid,
                           std::vector<std::uint8_t> Data, std::uint32_t Attributes) {
  // Goes straight to the store: nothing is logged, and empty data stores an empty variable where
  // the service would delete it.
  S->StoreVariable(Name, Guid, Attributes, std::move(Data));
}

void Firmware::DeleteVariable(const std::u16string &Name, const EFI_GUID &Guid) {
  S->EraseVariable(Name, Guid);
}

const std::vector<Variable> &Firmware::Variables() const {
  return S->Variables;
}

} // namespace sim
