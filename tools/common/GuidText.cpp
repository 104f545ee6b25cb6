// SPDX-License-Identifier: MIT
#include "tools/common/GuidText.h"

#include "base/AddressText.h"
#include "print/FormatEngine.h"

namespace tool {

namespace {
constexpr std::size_t GuidTextLength = 36;
}

std::optional<EFI_GUID> ParseGuid(std::string_view Text) {
  // TextToGuid stops after the last group; the length check refuses a tail.
  if (Text.size() != GuidTextLength)
    return std::nullopt;
  CHAR16 Wide[GuidTextLength + 1] = {};
  for (std::size_t I = 0; I < GuidTextLength; ++I) {
    const auto C = static_cast<unsigned char>(Text[I]);
    if (C >= 0x80 || C == 0)
      return std::nullopt;
    Wide[I] = C;
  }
  EFI_GUID Guid;
  if (TextToGuid(Wide, &Guid) != EFI_SUCCESS)
    return std::nullopt;
  return Guid;
}

std::string GuidText(const EFI_GUID &Guid) {
  char Text[GuidTextLength + 1];
  FormatVariadic(Text, sizeof(Text), 0, "%g", &Guid);
  return Text;
}

} // namespace tool
