// SPDX-License-Identifier: MIT
#include "tools/libdevpath/Utf8Text.h"

#include "tools/libdevpath/LibraryPool.h"

#include <cstring>

namespace nsgdp {

CHAR16 *Utf8ToUcs2(const char *Text, tool::AboveFFFF Above, std::size_t *Length,
                   tool::Utf8Fault *Fault) {
  const std::size_t Bytes = std::strlen(Text);
  *Fault = {0, 0, nullptr};
  auto *Out = static_cast<CHAR16 *>(Allocate((Bytes + 1) * sizeof(CHAR16)));
  if (Out == nullptr)
    return nullptr;
  std::size_t Units = 0;
  if (!tool::DecodeUtf8({Text, Bytes}, Above, Out, &Units, Fault)) {
    Release(Out);
    return nullptr;
  }
  Out[Units] = 0;
  *Length = Units;
  return Out;
}

char *Ucs2ToUtf8(const CHAR16 *Text, std::size_t Length) {
  auto *Out = static_cast<char *>(Allocate(Length * 3 + 1));
  if (Out == nullptr)
    return nullptr;
  Out[tool::EncodeUtf8(Text, Length, Out)] = '\0';
  return Out;
}

} // namespace nsgdp
