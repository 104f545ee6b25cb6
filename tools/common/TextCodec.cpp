// SPDX-License-Identifier: MIT
#include "tools/common/TextCodec.h"

#include "tools/common/CheckedSize.h"
#include "tools/common/Utf8Codec.h"

#include <cstdint>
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

namespace {

bool ActsOnTerminal(std::uint32_t C) {
  return C < 0x20 || (C >= 0x7F && C <= 0x9F) || (C >= 0x202A && C <= 0x202E) ||
         (C >= 0x2066 && C <= 0x2069) || C == 0xFEFF;
}

} // namespace

std::string EscapeControls(std::string_view Utf8, EscapeStyle Style) {
  std::string Out;
  Out.reserve(Utf8.size());
  for (std::size_t At = 0; At < Utf8.size();) {
    std::uint32_t Code = 0;
    const std::size_t Length = DecodeCodePoint(Utf8, At, &Code);
    const bool Stray = Length == 0;
    // JSON text has its controls below U+0020 escaped already; the raw ones
    // are its own line ends.
    const bool Kept = Style == EscapeStyle::Json && Code < 0x20;
    if (!Stray && (Kept || !ActsOnTerminal(Code))) {
      Out.append(Utf8.substr(At, Length));
      At += Length;
      continue;
    }
    char Text[16];
    if (Style == EscapeStyle::Json)
      std::snprintf(Text, sizeof(Text), "\\u%04x", Stray ? 0xFFFDu : static_cast<unsigned>(Code));
    else if (Stray || Code <= 0xFF)
      std::snprintf(Text, sizeof(Text), "\\x%02X",
                    Stray ? static_cast<unsigned char>(Utf8[At]) : static_cast<unsigned>(Code));
    else
      std::snprintf(Text, sizeof(Text), "\\u{%04X}", static_cast<unsigned>(Code));
    Out += Text;
    At += Stray ? 1 : Length;
  }
  return Out;
}

} // namespace tool
