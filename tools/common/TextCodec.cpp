// SPDX-License-Identifier: MIT
#include "tools/common/TextCodec.h"

#include "tools/common/CheckedSize.h"
#include "tools/common/Utf8Codec.h"

#include <cstdio>
#include <stdexcept>

namespace tool {

std::optional<std::u16string> Utf8ToUcs2(std::string_view Text, std::string *Error,
                                         AboveFFFF Above) {
  std::u16string Out(Text.size(), u'\0');
  std::size_t Units = 0;
  Utf8Fault Fault{};
  if (!DecodeUtf8(Text, Above, Out.data(), &Units, &Fault)) {
    *Error = std::string(Fault.Reason) + " at byte " + std::to_string(Fault.Byte);
    return std::nullopt;
  }
  Out.resize(Units);
  return Out;
}

std::string Ucs2ToUtf8(const char16_t *Text, std::size_t Length) {
  // Three bytes a unit at most; a length whose room wraps would be a short
  // buffer, so it is refused as std::string refuses one past its maximum.
  std::size_t Room;
  if (!MultiplySizes(Length, 3, &Room))
    throw std::length_error("Ucs2ToUtf8: text too long");
  std::string Out(Room, '\0');
  Out.resize(EncodeUtf8(Text, Length, Out.data()));
  return Out;
}

std::string Ucs2ToUtf8(std::u16string_view Text) {
  return Ucs2ToUtf8(Text.data(), Text.size());
}

std::string EscapeControls(std::string_view Utf8) {
  std::string Out;
  Out.reserve(Utf8.size());
  for (std::size_t At = 0; At < Utf8.size(); ++At) {
    const auto B = static_cast<unsigned char>(Utf8[At]);
    // U+0080..U+009F are C2 80..C2 9F in UTF-8.
    const bool C1 = B == 0xC2 && At + 1 < Utf8.size() &&
                    static_cast<unsigned char>(Utf8[At + 1]) < 0xA0 &&
                    static_cast<unsigned char>(Utf8[At + 1]) >= 0x80;
    if (B < 0x20 || B == 0x7F || C1) {
      const unsigned Code = C1 ? static_cast<unsigned char>(Utf8[++At]) : B;
      char Text[8];
      std::snprintf(Text, sizeof(Text), "\\x%02X", Code);
      Out += Text;
    } else {
      Out += static_cast<char>(B);
    }
  }
  return Out;
}

} // namespace tool
