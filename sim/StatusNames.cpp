// SPDX-License-Identifier: MIT
#include "sim/StatusNames.h"

#include <cstdio>

namespace sim {

std::string StatusName(EFI_STATUS Status) {
  // The top two bits select the range; 01 and 11 are reserved for OEMs.
  if ((Status & (EFI_ERROR_BIT >> 1)) != 0)
    return "unknown status";
  const EfiStatusRecord *Record = FindEfiStatus(Status);
  if (Record != nullptr && Record->Name != nullptr)
    return Record->Name;
  return EFI_ERROR(Status) ? "unknown error" : "unknown warning";
}

std::string StatusHex(EFI_STATUS Status) {
  char Text[24];
  std::snprintf(Text, sizeof(Text), "0x%016llX", static_cast<unsigned long long>(Status));
  return Text;
}

} // namespace sim
